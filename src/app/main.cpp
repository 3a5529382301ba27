#include <memory>

#include "app/dispatcher.h"
#include "app/setup.h"
#include "core/process_memory.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  using namespace brisvale;
  set_up_process_memory();
  // Lives until the process ends: the window's commands run in its context.
  static std::unique_ptr<Application> application;
  shell::run(argc, argv,
             {.setup = [](const EnvLookup& env, Opener& opener, ServiceUrls urls) -> Context& {
                application = Application::setup(env, opener, std::move(urls));
                return application->context();
              },
              .dispatch = dispatch});
}
