#pragma once

#include <filesystem>
#include <functional>

namespace brisvale::shell {

// A later start on the same data folder asks the running program to bring its window forward
// through a local socket named after the folder. No signal is used: the script engine of the
// web view suspends its threads with one of the user signals.

// Listens for such requests on the main loop for the life of the process; `on_request` runs
// on the main thread for each. A folder that cannot be listened for only loses this.
void listen_for_later_starts(const std::filesystem::path& data_dir, std::function<void()> on_request);

// Asks the running program on `data_dir` for its window; false when it could not be reached.
bool ask_for_the_window(const std::filesystem::path& data_dir);

}  // namespace brisvale::shell
