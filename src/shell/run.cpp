#include "shell/run.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/embedded_file.h"
#include "core/environment.h"
#include "core/instance_lock.h"
#include "shell/app_context.h"
#include "shell/bring_forward.h"
#include "shell/gio_opener.h"
#include "shell/invoke_key.h"
#include "shell/main_window.h"
#include "shell/page_process_memory.h"

namespace brisvale::shell {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void stop(const std::string& message, int code) {
  std::cerr << message << std::endl;
  std::fflush(nullptr);
  _exit(code);
}

// Reading the configuration and indexing the page runs on a thread with a large stack of its
// own, alongside the data folder's setup, and is joined before the display is opened.
class ContextBuild {
 public:
  ContextBuild() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    const int started = pthread_create(
        &thread_, &attr,
        [](void* data) -> void* {
          auto* self = static_cast<ContextBuild*>(data);
          try {
            self->context_.emplace(build_app_context(embedded_config(), embedded_page_assets()));
          } catch (const std::exception& e) {
            self->error_ = e.what();
          }
          return nullptr;
        },
        this);
    pthread_attr_destroy(&attr);
    if (started != 0) stop("unable to create thread with 8MiB stack", 101);
    pthread_setname_np(thread_, "context-create");
  }
  ContextBuild(const ContextBuild&) = delete;
  ContextBuild& operator=(const ContextBuild&) = delete;
  ~ContextBuild() {
    if (!joined_) pthread_join(thread_, nullptr);
  }

  AppContext take() {
    pthread_join(thread_, nullptr);
    joined_ = true;
    if (!context_) {
      stop("the generated application context failed during creation: " + error_, 101);
    }
    return std::move(*context_);
  }

 private:
  pthread_t thread_{};
  bool joined_ = false;
  std::optional<AppContext> context_;
  std::string error_;
};

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

}  // namespace

void run(int argc, char** argv, const Program& program) {
  // Before the first thread: the page's processes inherit the environment as it stands.
  set_page_process_memory();
  // Test switches: only ever on when the command line asks for them.
  const bool automation = has_flag(argc, argv, "--automation");
  if (!automation) {
    // WebKit opens a remote inspector when these are set; a normal run never offers one.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  WindowOptions options;
  options.invoke_key = make_invoke_key();
  options.automation = automation;

  ContextBuild context_build;

  // The data folder's setup touches no toolkit, so it overlaps the context build.
  GioOpener opener;
  Context* context = nullptr;
  try {
    context = &program.setup(process_env, opener, ServiceUrls::from_environment(process_env));
  } catch (const AnotherInstance& e) {
    // Nothing of the folder has been touched: the running copy's window comes forward instead.
    const bool asked = ask_for_the_window(e.folder);
    stop(std::string(e.what()) + (asked ? "; its window was brought forward." : "."), 0);
  } catch (const std::exception& e) {
    stop(std::string("Failed to setup app: error encountered during setup hook: ") + e.what(), 1);
  }
  options.data_dir = context->state.data_dir;
  options.dispatch = program.dispatch;

  const AppContext app = context_build.take();
  // The program name must be known before the display opens: it names the window's class.
  g_set_prgname(app.identifier.c_str());
  g_set_application_name(app.product_name.c_str());
  if (!gtk_init_check(&argc, &argv)) {
    stop("error while running Brisvale: cannot open the display", 1);
  }

  std::optional<MainWindow> window;
  try {
    if (automation) {
      if (auto script = process_env("BRISVALE_DIALOG_SCRIPT")) {
        options.dialog_script = DialogScript::load(*script);
      }
    }
    window.emplace(app, *context, std::move(options));
  } catch (const std::exception& e) {
    stop(std::string("error while running Brisvale: ") + e.what(), 1);
  }
  window->show();
  listen_for_later_starts(context->state.data_dir, [w = &*window] { w->present(); });
  gtk_main();
  // Closing the window ends the program at once: running tasks are not waited for, and no
  // destructor races them for the state they use.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace brisvale::shell
