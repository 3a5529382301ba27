#include <system_error>

#include "vault/commands.h"

namespace brisvale::vault {

bool vault_exists(const std::filesystem::path& data_dir) {
  std::error_code ec;
  // symlink_status: the path only has to be there, whatever it is or points to.
  auto present = [&](const char* name) {
    return std::filesystem::exists(std::filesystem::symlink_status(data_dir / name, ec));
  };
  return present("brisvale.json") && present("brisvale.db");
}

}  // namespace brisvale::vault
