#pragma once

#include <functional>
#include <string>

#include "core/json.h"

namespace brisvale {

// One answer to one request: a JSON value, or the error text the page shows unchanged.
struct Reply {
  bool ok;
  Json value;  // the result, or the error text as a JSON string

  static Reply success(Json v) { return {true, std::move(v)}; }
  static Reply failure(const std::string& text) { return {false, Json(text)}; }
};

using Responder = std::function<void(Reply)>;

// Serialises a reply value the way the page receives it: compact, invalid UTF-8 replaced.
std::string to_wire(const Json& value);

}  // namespace brisvale
