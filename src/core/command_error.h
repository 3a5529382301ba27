#pragma once

#include <stdexcept>
#include <string>

namespace brisvale {

// A failure that a command answers as its one user-facing text. The dispatcher is the only
// place that turns it (or any other escaping exception) into the reply.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace brisvale
