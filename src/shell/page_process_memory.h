#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace brisvale::shell {

// The allocator settings the page's process starts with, as the text of GLIBC_TUNABLES: `given`
// is what the environment already holds, and a setting named there is kept as it is.
//
// The page's process frees large blocks often (a reply's text, a screen's rows) and glibc, which
// raises its own threshold for giving a block back to the system each time it frees a large one,
// then kept tens of megabytes of them after the work was done. A fixed threshold hands each such
// block back when it is freed.
std::string page_process_tunables(const std::optional<std::string>& given);

// Sets them for the processes WebKit starts from now on. Called before any other thread exists:
// the environment is not safe to change while another thread may read it.
void set_page_process_memory();

// A launch context for the programs opened for the person (their browser, a document's viewer):
// they start with the allocator settings of the environment the program was started with, not
// the page's. The caller owns the reference.
GAppLaunchContext* outside_launch_context();

}  // namespace brisvale::shell
