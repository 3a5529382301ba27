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

}  // namespace brisvale
