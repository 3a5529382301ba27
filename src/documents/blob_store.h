#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/secret_bytes.h"
#include "state/app_state.h"
#include "core/file_io.h"

namespace brisvale::documents {

// Files longer than this are refused; exactly this many bytes are accepted.
inline constexpr std::uint64_t kMaxDocumentBytes = 104'857'600;

// docs/<blob id>.bin; "invalid blob id" unless the id is non-empty '-' and hex digits only.
std::filesystem::path blob_path(const std::filesystem::path& data_dir, std::string_view blob_id);

// A decrypted document: its bytes live in `buffer` and are zeroed when it ends.
struct Plaintext {
  crypto::SecretBytes buffer;
  std::span<const std::uint8_t> bytes;
};
// A blob's file, open for reading, and its size. Throws the system's text when it is missing.
struct BlobFile {
  vault::FileHandle file;
  std::uint64_t size;
};
BlobFile open_blob(AppState& state, std::string_view blob_id);

// Reads and opens a blob. A missing blob file is reported before a locked vault.
Plaintext read_blob(AppState& state, std::string_view blob_id);

// The final component of a path, '\' and '/' both separators, trailing separators ignored,
// a drive prefix dropped; none for an empty name, "." or "..".
std::optional<std::string> name_of_path(std::string_view path);

// The MIME type by the name's extension, "application/octet-stream" when unknown.
std::string mime_for_name(std::string_view name);

// Writes bytes to a file, created or replaced, answering the system's text on failure.
void write_document(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    int extra_flags, unsigned mode);

}  // namespace brisvale::documents
