#pragma once

#include <functional>

#include "core/environment.h"
#include "core/opener.h"
#include "core/service_urls.h"
#include "shell/bridge.h"
#include "state/context.h"

namespace brisvale::shell {

// What the window needs of the program around it, supplied by its composition root.
struct Program {
  // The setup step: makes the data directory and the state, and answers the context every
  // command runs in (alive until the process ends). Throws with the reason it cannot.
  std::function<Context&(const EnvLookup& env, Opener& opener, ServiceUrls urls)> setup;
  Dispatch dispatch;
};

// Starts the program: builds its context, runs the setup step, opens the window and runs the
// main loop until the window closes. Ends the process; does not return.
[[noreturn]] void run(int argc, char** argv, const Program& program);

}  // namespace brisvale::shell
