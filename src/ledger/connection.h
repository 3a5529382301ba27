#pragma once

#include <sqlite3.h>

#include <memory>

namespace brisvale::ledger {

// Owns one open SQLite connection; closing happens exactly once, when the owner ends.
class Connection {
 public:
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  sqlite3* get() const { return handle_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Closer> handle_;
};

}  // namespace brisvale::ledger
