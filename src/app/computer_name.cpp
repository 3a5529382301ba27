#include "app/computer_name.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

namespace brisvale {

std::string computer_name() {
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
  }
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) == 0) return buffer.data();
  return "";
}

}  // namespace brisvale
