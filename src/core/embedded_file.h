#pragma once

#include <span>
#include <string_view>

namespace brisvale {

// A file carried inside the executable, named by its path relative to its source folder.
struct EmbeddedFile {
  std::string_view path;
  std::string_view data;
};

// The schema scripts, in file-name order.
std::span<const EmbeddedFile> embedded_migrations();

// The window program only: the page (the Vite build of frontend/) and the application
// configuration of config/.
std::span<const EmbeddedFile> embedded_page_assets();
std::span<const EmbeddedFile> embedded_config();

}  // namespace brisvale
