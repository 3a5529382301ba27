#pragma once

namespace brisvale::codec {

// The SQLite VFS that keeps a database and its rollback journal encrypted in the SQLCipher 4
// page format. Open with sqlite3_open_v2(path, &db, flags, kCipherVfsName), then run
// PRAGMA key = "x'<64 hex digits>'", which answers one row "ok". Until a key is set nothing
// is read from or written to the file. Each connection gets 80 reserve bytes per page and
// temp_store = MEMORY when it opens; WAL and on-disk temp files are refused.
inline constexpr const char* kCipherVfsName = "brisvale-cipher";

// Registers the VFS (not as the default). Safe to call any number of times from any thread.
void register_cipher_vfs();

}  // namespace brisvale::codec
