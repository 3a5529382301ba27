#pragma once

#include <functional>

namespace brisvale::shell {

// Queues fn to run on the GTK main loop. Safe to call from any thread.
void post_to_main(std::function<void()> fn);

}  // namespace brisvale::shell
