#pragma once

#include <filesystem>

namespace brisvale::documents {

// The data directory's `tmp` folder, where opened documents are decrypted.
std::filesystem::path decrypted_copies_dir(const std::filesystem::path& data_dir);

// Makes a fresh folder for one opened document inside `tmp`, both readable by the user
// alone. Throws CommandError with the system's text.
std::filesystem::path new_copy_folder(const std::filesystem::path& data_dir);

// Removes `tmp` with every decrypted copy in it, ignoring what cannot be removed (a copy
// still open elsewhere stays until a later call). Run on every lock and at start-up.
void remove_decrypted_copies(const std::filesystem::path& data_dir);

}  // namespace brisvale::documents
