#include "ledger/sql_values.h"

#include <sodium.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/command_error.h"
#include "core/statement.h"
#include "core/utf8.h"

namespace brisvale::ledger {
namespace {

// Arrays and objects travel as their compact JSON text with object keys in byte order,
// whatever order the page wrote them in.
std::string sorted_json_text(const Json& value) {
  return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int bind_one(sqlite3_stmt* stmt, int index, const Json& value) {
  using Type = Json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      return sqlite3_bind_null(stmt, index);
    case Type::boolean:
      return sqlite3_bind_int64(stmt, index, value.get<bool>() ? 1 : 0);
    case Type::number_integer:
      return sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
    case Type::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
      }
      return sqlite3_bind_double(stmt, index, static_cast<double>(u));
    }
    case Type::number_float:
      return sqlite3_bind_double(stmt, index, value.get<double>());
    case Type::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
    }
    case Type::binary: {
      const auto& bytes = value.get_binary();
      return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    case Type::array:
    case Type::object: {
      const std::string text = sorted_json_text(value);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
  return sqlite3_bind_null(stmt, index);
}

std::string base64(const unsigned char* bytes, std::size_t size) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_ENCODED_LEN(size, kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, kVariant);
  out.pop_back();  // the terminating NUL
  return out;
}

}  // namespace

void bind_json_params(sqlite3_stmt* stmt, const Json& values) {
  const int needed = sqlite3_bind_parameter_count(stmt);
  const std::size_t got = values.is_array() ? values.size() : 0;
  if (got != static_cast<std::size_t>(needed)) {
    throw CommandError("Wrong number of parameters passed to query. Got " +
                       std::to_string(got) + ", needed " + std::to_string(needed));
  }
  for (int i = 0; i < needed; ++i) {
    const int rc = bind_one(stmt, i + 1, values[static_cast<std::size_t>(i)]);
    if (rc != SQLITE_OK) throw CommandError(error_text(sqlite3_db_handle(stmt), rc));
  }
}

Json column_value_to_json(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, column);
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
      const std::string_view bytes(text, size);
      Json out(Json::value_t::string);
      auto& target = out.get_ref<std::string&>();
      if (is_valid_utf8(bytes)) {
        target.assign(bytes);
      } else {
        target = to_valid_utf8(bytes);
      }
      return out;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
      return base64(bytes, size);
    }
    default:
      return nullptr;
  }
}

}  // namespace brisvale::ledger
