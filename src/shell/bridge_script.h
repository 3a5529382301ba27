#pragma once

#include <string>
#include <string_view>

namespace brisvale::shell {

// Name of the script-message handler the page's bridge posts to.
inline constexpr const char* kIpcHandlerName = "brisvale_ipc";

// The script injected at document start into the top frame: it defines
// window.__BRISVALE_IPC__ with invoke(cmd, args = {}, options) and keeps the invoke key in its
// closure, out of the page's reach.
std::string bridge_script(std::string_view invoke_key);

}  // namespace brisvale::shell
