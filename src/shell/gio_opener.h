#pragma once

#include "core/opener.h"

namespace brisvale::shell {

// Opens files and URLs with the desktop's default handler through GIO; never through a shell.
class GioOpener : public Opener {
 public:
  void open_path(const std::filesystem::path& path) override;
  void open_url(const std::string& url) override;
};

}  // namespace brisvale::shell
