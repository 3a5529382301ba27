#include "shell/app_context.h"

#include <algorithm>
#include <stdexcept>

#include "core/json.h"

namespace brisvale::shell {
namespace {

std::string_view file_named(std::span<const EmbeddedFile> files, std::string_view name) {
  for (const auto& f : files) {
    if (f.path == name) return f.data;
  }
  throw std::runtime_error("missing configuration file " + std::string(name));
}

Json parse_json(std::span<const EmbeddedFile> files, std::string_view name) {
  try {
    return Json::parse(file_named(files, name));
  } catch (const Json::exception& e) {
    throw std::runtime_error(std::string(name) + ": " + e.what());
  }
}

std::string join_csp(const Json& directives) {
  std::string text;
  for (const auto& d : directives) {
    if (!text.empty()) text += "; ";
    text += d.at(0).get<std::string>() + " " + d.at(1).get<std::string>();
  }
  return text;
}

}  // namespace

bool Capability::grants(std::string_view window, std::string_view plugin_command) const {
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) return false;
  // "plugin:dialog|open" is granted by the permission "dialog:allow-open".
  constexpr std::string_view prefix = "plugin:";
  if (!plugin_command.starts_with(prefix)) return false;
  const std::string_view rest = plugin_command.substr(prefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return false;
  const std::string wanted =
      std::string(rest.substr(0, bar)) + ":allow-" + std::string(rest.substr(bar + 1));
  return std::find(permissions.begin(), permissions.end(), wanted) != permissions.end();
}

PageAssets::PageAssets(std::span<const EmbeddedFile> files) {
  for (const auto& f : files) files_.emplace("/" + std::string(f.path), f.data);
}

const std::string_view* PageAssets::find(std::string_view path) const {
  auto it = files_.find(std::string(path));
  return it == files_.end() ? nullptr : &it->second;
}

AppContext build_app_context(std::span<const EmbeddedFile> config,
                             std::span<const EmbeddedFile> page) {
  const Json app = parse_json(config, "app.json");
  const Json capability = parse_json(config, "capabilities/main.json");
  try {
    const Json& w = app.at("window");
    AppContext ctx{
        .product_name = app.at("product_name").get<std::string>(),
        .version = app.at("version").get<std::string>(),
        .identifier = app.at("identifier").get<std::string>(),
        .description = app.at("description").get<std::string>(),
        .window = {.label = w.at("label").get<std::string>(),
                   .url = w.at("url").get<std::string>(),
                   .title = w.at("title").get<std::string>(),
                   .width = w.at("width").get<int>(),
                   .height = w.at("height").get<int>(),
                   .min_width = w.at("min_width").get<int>(),
                   .min_height = w.at("min_height").get<int>()},
        .csp = join_csp(app.at("csp")),
        .capability = {.windows = capability.at("windows").get<std::vector<std::string>>(),
                       .permissions = capability.at("permissions").get<std::vector<std::string>>()},
        .icon_svg = file_named(config, "icon.svg"),
        .assets = PageAssets(page),
    };
    if (ctx.assets.find("/" + ctx.window.url) == nullptr) {
      throw std::runtime_error("the page " + ctx.window.url + " is not among the embedded assets");
    }
    return ctx;
  } catch (const Json::exception& e) {
    throw std::runtime_error(std::string("app.json: ") + e.what());
  }
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  };
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : kTypes) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace brisvale::shell
