#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace brisvale {

// Replies keep their keys in the order they were written: the page and tests rely on
// the documented key order (vault_status, drive_status, rows of db_query).
using Json = nlohmann::ordered_json;

// A reply already written as compact JSON text. Large query results are written straight from
// the statement's columns instead of being built as a tree and serialised again; the text
// travels as binary with this subtype and to_wire passes it through unchanged.
inline constexpr std::uint64_t kWireTextSubtype = 0x4A53;
inline Json wire_text(std::vector<std::uint8_t> text) {
  return Json::binary(std::move(text), kWireTextSubtype);
}
inline bool is_wire_text(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kWireTextSubtype;
}

}  // namespace brisvale
