#include <malloc.h>

#include <memory>

#include "app/dispatcher.h"
#include "app/setup.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  using namespace brisvale;
  // Every thread allocates from one malloc arena. With one arena per worker thread, a large
  // query reply freed on a worker stays in that worker's arena, and the window process grew
  // by tens of megabytes with every page reload; in one arena the freed memory is reused.
  mallopt(M_ARENA_MAX, 1);
  // Lives until the process ends: the window's commands run in its context.
  static std::unique_ptr<Application> application;
  shell::run(argc, argv,
             {.setup = [](const EnvLookup& env, Opener& opener, ServiceUrls urls) -> Context& {
                application = Application::setup(env, opener, std::move(urls));
                return application->context();
              },
              .dispatch = dispatch});
}
