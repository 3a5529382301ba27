#include "core/reply.h"

namespace brisvale {

std::string to_wire(const Json& value) {
  if (is_wire_text(value)) {
    const auto& text = value.get_binary();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  }
  // ASCII only, as a query's rows are written (see db_query).
  return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

}  // namespace brisvale
