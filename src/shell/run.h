#pragma once

namespace brisvale::shell {

// Starts the program: builds its context, runs the setup step, opens the window and runs the
// main loop until the window closes. Ends the process; does not return.
[[noreturn]] void run(int argc, char** argv);

}  // namespace brisvale::shell
