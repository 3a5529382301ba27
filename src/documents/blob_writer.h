#pragma once

#include <filesystem>
#include <functional>

namespace brisvale::documents {

// What a blob is written under until it is whole on the disk: "<blob id>.bin.part".
inline constexpr const char* kPartialBlobSuffix = ".part";

// Writes a new blob through `write` (handed an open, empty file) under its partial name, then
// flushes it and the docs folder, gives it its own name and flushes the folder again, so the
// blob is whole on the disk before anything can record it. A failure removes the partial file
// and leaves nothing at `target`.
void write_blob_durably(const std::filesystem::path& target,
                        const std::function<void(int fd)>& write);

// Removes partial blobs that a crash left in the docs folder, last written before `before`.
void remove_partial_blobs(const std::filesystem::path& data_dir,
                          std::filesystem::file_time_type before);

}  // namespace brisvale::documents
