#pragma once

#include <string>

namespace brisvale {

// COMPUTERNAME, then HOSTNAME from the environment, then the kernel's host name.
std::string computer_name();

}  // namespace brisvale
