#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/statement.h"

namespace brisvale::ledger {

class Connection;

// A statement taken from its connection's cache. It goes back to the front of the cache,
// reset and with its bindings cleared, when this handle ends. An empty text gives a handle
// without a statement, which is not cached.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&&) = delete;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();

  sqlite3_stmt* get() const { return node_.empty() ? nullptr : node_.front().second.get(); }

 private:
  friend class Connection;
  using Entry = std::pair<std::string, Statement>;
  CachedStatement(Connection& owner, std::list<Entry> node)
      : owner_(owner), node_(std::move(node)) {}

  Connection& owner_;
  std::list<Entry> node_;  // holds the one entry while it is in use
};

// Owns one open SQLite connection and its cache of prepared statements; closing happens
// exactly once, when the owner ends.
class Connection {
 public:
  static constexpr std::size_t kStatementCacheSize = 16;

  explicit Connection(sqlite3* handle) : handle_(handle) {}
  sqlite3* get() const { return handle_.get(); }

  // Which opening of a ledger this is: a fresh text each time one is opened, so that work
  // begun while another ledger (or an earlier opening of this one) was open can be told
  // apart from work meant for this one. Empty until the opener names it.
  const std::string& identity() const { return identity_; }
  void set_identity(std::string identity) { identity_ = std::move(identity); }

  // The prepared statement for `sql` (keyed by the text without surrounding white space),
  // from the cache or freshly prepared; the least recently used one is dropped when the
  // cache is full. Throws CommandError with SQLite's message.
  CachedStatement prepare_cached(std::string_view sql);

 private:
  friend class CachedStatement;
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  // Declared first so that it ends last: cached statements are finalized before closing.
  std::unique_ptr<sqlite3, Closer> handle_;
  std::list<CachedStatement::Entry> cache_;  // most recently used first
  std::string identity_;
};

}  // namespace brisvale::ledger
