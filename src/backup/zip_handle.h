#pragma once

#include <zip.h>

#include <memory>
#include <string>

namespace brisvale::backup {

struct ZipDiscard {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// An archive that is discarded (nothing written) unless it is closed on purpose.
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileClose>;
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

inline std::string zip_error_text(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }
inline std::string zip_error_text(zip_file_t* f) {
  return zip_error_strerror(zip_file_get_error(f));
}
inline std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace brisvale::backup
