#pragma once

#include <filesystem>
#include <string>

namespace brisvale {

// Opens a file or a URL with the desktop's default application. The window layer provides
// the real one; tests give a recording fake. Failures throw CommandError.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual void open_path(const std::filesystem::path& path) = 0;
  virtual void open_url(const std::string& url) = 0;
};

}  // namespace brisvale
