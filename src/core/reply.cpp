#include "core/reply.h"

namespace brisvale {

std::string to_wire(const Json& value) {
  if (is_wire_text(value)) {
    const auto& text = value.get_binary();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  }
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brisvale
