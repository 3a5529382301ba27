#include "core/connection.h"

#include <algorithm>

namespace brisvale::ledger {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace

CachedStatement::~CachedStatement() {
  if (node_.empty()) return;
  sqlite3_stmt* stmt = node_.front().second.get();
  if (stmt == nullptr) return;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // Splicing moves the list node itself: giving the statement back never allocates.
  owner_.cache_.splice(owner_.cache_.begin(), node_);
  while (owner_.cache_.size() > Connection::kStatementCacheSize) owner_.cache_.pop_back();
}

CachedStatement Connection::prepare_cached(std::string_view sql) {
  const std::string_view key = trim(sql);
  std::list<CachedStatement::Entry> node;
  auto hit = std::find_if(cache_.begin(), cache_.end(),
                          [&](const CachedStatement::Entry& e) { return e.first == key; });
  if (hit != cache_.end()) {
    node.splice(node.begin(), cache_, hit);
  } else {
    Statement stmt = prepare(get(), key);
    if (stmt) node.emplace_back(std::string(key), std::move(stmt));
  }
  return CachedStatement(*this, std::move(node));
}

}  // namespace brisvale::ledger
