#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "core/utf8.h"
#include "ledger/bridge.h"
#include "ledger/commands.h"
#include "ledger/sql_values.h"
#include "core/statement.h"

// db_query: the page's reads, as one object per row keyed by column name. The reply text is
// written in one pass straight from the statement's columns, in exactly the form the JSON
// serialiser gives the same values (numbers, escapes, key order), without building a tree.
namespace brisvale::ledger {
namespace {

// The reply is written into a buffer that starts small and grows as this statement's own rows
// need, so a small query costs a small buffer whatever ran before it. It grows by realloc,
// which extends a large buffer where it lies instead of copying it, and bytes are only ever
// written once, never zero-filled first; the reply is then copied out once at its exact size.
class Out {
 public:
  Out() : data_(static_cast<char*>(std::malloc(kFirstSize))), capacity_(kFirstSize) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() { std::free(data_); }
  void push_back(char c) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = c;
  }
  void append(const char* data, std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    std::memcpy(data_ + size_, data, n);
    size_ += n;
  }
  std::vector<std::uint8_t> take() const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data_);
    return std::vector<std::uint8_t>(bytes, bytes + size_);
  }

 private:
  static constexpr std::size_t kFirstSize = 4096;
  void grow(std::size_t n) {
    const std::size_t capacity = std::max(size_ + n, 2 * capacity_);
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
  }
  char* data_;
  std::size_t size_ = 0;
  std::size_t capacity_;
};

void put(Out& out, std::string_view s) { out.append(s.data(), s.size()); }

void put_escape(Out& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char esc[6] = {'\\', 'u', kHex[(code >> 12) & 15], kHex[(code >> 8) & 15],
                       kHex[(code >> 4) & 15], kHex[code & 15]};
  out.append(esc, 6);
}

// A JSON string of valid UTF-8, escaped as the serialiser does with everything outside ASCII
// written as \u escapes: an all-ASCII reply reaches the page as it is, where any other
// character would have the whole reply converted on the window's main thread.
void put_string(Out& out, std::string_view s) {
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') continue;
    put(out, s.substr(run, i - run));
    switch (c) {
      case '"': put(out, "\\\""); break;
      case '\\': put(out, "\\\\"); break;
      case '\b': put(out, "\\b"); break;
      case '\f': put(out, "\\f"); break;
      case '\n': put(out, "\\n"); break;
      case '\r': put(out, "\\r"); break;
      case '\t': put(out, "\\t"); break;
      default: {
        if (c < 0x80) {
          put_escape(out, c);
          break;
        }
        // The text is valid UTF-8 here: a lead byte and its continuation bytes.
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
        unsigned code = c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
          code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        i += static_cast<std::size_t>(extra);
        if (code <= 0xffff) {
          put_escape(out, code);
        } else {
          put_escape(out, 0xd7c0 + (code >> 10));
          put_escape(out, 0xdc00 + (code & 0x3ff));
        }
      }
    }
    run = i + 1;
  }
  put(out, s.substr(run));
  out.push_back('"');
}

void put_column(Out& out, sqlite3_stmt* stmt, int column) {
  char number[64];
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const auto r = std::to_chars(number, number + sizeof number,
                                   static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
      put(out, std::string_view(number, static_cast<std::size_t>(r.ptr - number)));
      return;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, column);
      if (!std::isfinite(d)) {
        put(out, "null");
        return;
      }
      // The serialiser's own shortest round-trip form (1.0, 1e+20, -0.0).
      const char* end = nlohmann::detail::to_chars(number, number + sizeof number, d);
      put(out, std::string_view(number, static_cast<std::size_t>(end - number)));
      return;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
      const std::string_view bytes(text, size);
      if (is_valid_utf8(bytes)) {
        put_string(out, bytes);
      } else {
        put_string(out, to_valid_utf8(bytes));
      }
      return;
    }
    case SQLITE_BLOB:
      put_string(out, column_value_to_json(stmt, column).get_ref<const std::string&>());
      return;
    default:
      put(out, "null");
  }
}

// Each distinct column name in byte order, written once as its `"name":` prefix, with the
// last column that carries it, so that of two columns with one name the later one's value
// is kept.
std::vector<std::pair<std::string, int>> row_layout(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<std::pair<std::string, int>> layout;
  layout.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    layout.emplace_back(to_valid_utf8(name != nullptr ? name : ""), i);
  }
  std::stable_sort(layout.begin(), layout.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, int>> unique;
  for (auto& entry : layout) {
    if (!unique.empty() && unique.back().first == entry.first) {
      unique.back().second = entry.second;
    } else {
      unique.push_back(std::move(entry));
    }
  }
  for (std::size_t i = 0; i < unique.size(); ++i) {
    std::string key = i > 0 ? "," : "";
    // Valid UTF-8 by now, and written in ASCII as the values are.
    key += nlohmann::json(unique[i].first).dump(-1, ' ', /*ensure_ascii=*/true);
    key.push_back(':');
    unique[i].first = std::move(key);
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
    if (stmt == nullptr) {
      bind_json_params(nullptr, params);
      return wire_text({'[', ']'});
    }
    const auto layout = row_layout(stmt);
    bind_json_params(stmt, params);
    Out out;
    out.push_back('[');
    for (bool first = true;; first = false) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw CommandError(error_text(conn.get(), rc));
      if (!first) out.push_back(',');
      out.push_back('{');
      for (const auto& [key, column] : layout) {
        put(out, key);
        put_column(out, stmt, column);
      }
      out.push_back('}');
    }
    out.push_back(']');
    return wire_text(out.take());
  });
}

}  // namespace brisvale::ledger
