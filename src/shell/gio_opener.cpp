#include "shell/gio_opener.h"

#include <gio/gio.h>

#include <memory>

#include "core/command_error.h"
#include "shell/page_process_memory.h"

namespace brisvale::shell {
namespace {

void launch_default_for_uri(const char* uri) {
  GError* error = nullptr;
  std::unique_ptr<GAppLaunchContext, decltype(&g_object_unref)> context(outside_launch_context(),
                                                                       g_object_unref);
  if (!g_app_info_launch_default_for_uri(uri, context.get(), &error)) {
    std::string text = error != nullptr ? error->message : "could not open " + std::string(uri);
    g_clear_error(&error);
    throw CommandError(text);
  }
}

}  // namespace

void GioOpener::open_path(const std::filesystem::path& path) {
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()),
                                                         g_object_unref);
  std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), g_free);
  launch_default_for_uri(uri.get());
}

void GioOpener::open_url(const std::string& url) { launch_default_for_uri(url.c_str()); }

}  // namespace brisvale::shell
