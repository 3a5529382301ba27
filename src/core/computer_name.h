#pragma once

#include <string>

namespace brisvale {

// COMPUTERNAME, then HOSTNAME from the environment (each trimmed, skipped when blank or not
// UTF-8), then the kernel's host name; empty when none of them gives a name.
std::string computer_name();

}  // namespace brisvale
