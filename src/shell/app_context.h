#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/embedded_file.h"

namespace brisvale::shell {

struct WindowConfig {
  std::string label;
  std::string url;  // the page inside the embedded assets
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// What the page may call besides the program's own commands.
struct Capability {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;

  // True when a plugin command ("plugin:dialog|open") is granted to the window.
  bool grants(std::string_view window, std::string_view plugin_command) const;
};

// The page's files, looked up by absolute path ("/index.html", "/assets/…").
class PageAssets {
 public:
  explicit PageAssets(std::span<const EmbeddedFile> files);
  const std::string_view* find(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

 private:
  std::unordered_map<std::string, std::string_view> files_;
};

// Everything about the program that is fixed when it is built.
struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  WindowConfig window;
  std::string csp;
  Capability capability;
  std::string_view icon_svg;
  PageAssets assets;
};

// Reads the configuration files and indexes the page. Throws std::runtime_error saying what
// is missing or malformed.
AppContext build_app_context(std::span<const EmbeddedFile> config,
                             std::span<const EmbeddedFile> page);

// Content type of an asset, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace brisvale::shell
