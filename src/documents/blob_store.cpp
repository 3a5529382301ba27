#include "documents/blob_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "crypto/db_key.h"
#include "crypto/seal.h"
#include "core/file_io.h"

namespace brisvale::documents {

std::filesystem::path blob_path(const std::filesystem::path& data_dir, std::string_view blob_id) {
  const bool valid = !blob_id.empty() && std::all_of(blob_id.begin(), blob_id.end(), [](char c) {
    return c == '-' || std::isxdigit(static_cast<unsigned char>(c));
  });
  if (!valid) throw CommandError("invalid blob id");
  return data_dir / "docs" / (std::string(blob_id) + ".bin");
}

BlobFile open_blob(AppState& state, std::string_view blob_id) {
  vault::FileHandle file = vault::open_file(blob_path(state.data_dir, blob_id), O_RDONLY);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) vault::throw_os_error(errno);
  return {std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

Plaintext read_blob(AppState& state, std::string_view blob_id) {
  const auto path = blob_path(state.data_dir, blob_id);
  const vault::FileHandle file = vault::open_file(path, O_RDONLY);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) vault::throw_os_error(errno);
  // The buffer ends up holding the plaintext, so it is a zeroing one from the start.
  crypto::SecretBytes buffer(static_cast<std::size_t>(st.st_size));
  buffer.truncate(vault::read_up_to(file, buffer.span()));
  const SecretKey key = crypto::documents_key(state);
  const auto bytes = crypto::open_in_place(key, buffer.span());
  return {std::move(buffer), bytes};
}

std::optional<std::string> name_of_path(std::string_view path) {
  // Text from the page is JSON and so always valid UTF-8.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    path.remove_prefix(2);
  }
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::string(name);
}

std::string mime_for_name(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes = {{
      {"pdf", "application/pdf"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"heic", "image/heic"},
      {"txt", "text/plain"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  }};
  constexpr std::string_view kUnknown = "application/octet-stream";
  const auto name = name_of_path(text);
  if (!name) return std::string(kUnknown);
  const auto dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name->size()) return std::string(kUnknown);
  std::string ext = name->substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return std::string(type);
  }
  return std::string(kUnknown);
}

void write_document(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    int extra_flags, unsigned mode) {
  const vault::FileHandle file = vault::open_file(path, O_WRONLY | O_CREAT | extra_flags, mode);
  vault::write_all(file, bytes);
}

}  // namespace brisvale::documents
