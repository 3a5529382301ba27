#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ledger/bridge.h"
#include "ledger/commands.h"
#include "ledger/sql_values.h"
#include "ledger/statement.h"

// db_query: the page's reads, as one object per row keyed by column name.
namespace brisvale::ledger {
namespace {

// Each distinct column name in byte order with the last column that carries it, so that
// of two columns with one name the later one's value is kept.
std::vector<std::pair<std::string, int>> row_layout(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<std::pair<std::string, int>> layout;
  layout.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    layout.emplace_back(name != nullptr ? name : "", i);
  }
  std::stable_sort(layout.begin(), layout.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Keep the last of each run of equal names.
  std::vector<std::pair<std::string, int>> unique;
  for (auto& entry : layout) {
    if (!unique.empty() && unique.back().first == entry.first) {
      unique.back().second = entry.second;
    } else {
      unique.push_back(std::move(entry));
    }
  }
  return unique;
}

}  // namespace

Json db_query(Context& ctx, const Args& args) {
  const auto sql = args.get<std::string>("sql");
  const Json& params = array_arg(args, "params");
  return ctx.state.with_db([&](Connection& conn) {
    CachedStatement cached = conn.prepare_cached(sql);
    sqlite3_stmt* stmt = cached.get();
    Json rows = Json::array();
    auto& list = rows.get_ref<Json::array_t&>();
    if (stmt == nullptr) {
      bind_json_params(nullptr, params);
      return rows;
    }
    const auto layout = row_layout(stmt);
    bind_json_params(stmt, params);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw CommandError(error_text(conn.get(), rc));
      auto& fields = list.emplace_back(Json::value_t::object).get_ref<Json::object_t&>();
      fields.reserve(layout.size());
      for (const auto& [name, column] : layout) {
        // The layout's names are distinct and sorted: append without a lookup.
        fields.Container::emplace_back(name, column_value_to_json(stmt, column));
      }
    }
    return rows;
  });
}

}  // namespace brisvale::ledger
