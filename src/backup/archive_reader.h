#pragma once

#include <filesystem>
#include <optional>

#include "backup/records.h"
#include "backup/zip_handle.h"

namespace brisvale::backup {

// Judges whether a file may be restored as the ledger: it must open as a zip archive whose
// every entry opens, with a readable key file and an encrypted database (current or former
// names), and a manifest, when readable, of a schema this build knows. Answers the manifest
// (none when there is no readable one); throws CommandError with the user's text otherwise.
std::optional<Manifest> read_backup_archive(const std::filesystem::path& path);

// Opens a file as a zip archive for reading: the file system's text when the file cannot be
// opened, "That file isn't a Brisvale backup" when it is not a regular file (a folder, FIFO or
// device) or no zip archive.
ZipArchive open_archive(const std::filesystem::path& path);

// Whether an entry was stored as a symbolic link (by a Unix zip tool).
bool is_symlink_entry(zip_t* za, zip_uint64_t index);

}  // namespace brisvale::backup
