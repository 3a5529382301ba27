#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brisvale {

// Reads one variable of the environment; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
// The process environment.
std::optional<std::string> process_env(const char* name);

}  // namespace brisvale
