#pragma once

#include <sqlite3.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "state/app_state.h"

namespace brisvale::testing {

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that look like an encrypted ledger: no plain SQLite header, a salt-like start.
inline std::string encrypted_looking(std::size_t size, char seed = 'x') {
  std::string out(size, '\0');
  std::uint32_t x = static_cast<unsigned char>(seed) * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

inline std::string key_file_text(std::uint64_t m_cost = 65536) {
  return Json{{"version", 1},
              {"kdf", {{"m_cost", m_cost}, {"t_cost", 3}, {"p_cost", 1}}},
              {"pw_salt", "00112233"},
              {"pw_wrapped", "aabb"},
              {"rc_salt", "44556677"},
              {"rc_wrapped", "ccdd"},
              {"created_at", "2026-01-01T00:00:00+00:00"}}
      .dump(2);
}

inline const std::string kPlainHeader{"SQLite format 3\0", 16};

// Gives the state an open connection to a plain SQLite file (outside the data directory)
// with the tables the archive writer counts; the ledger files themselves are fixtures.
inline void open_fake_ledger(AppState& state, const std::filesystem::path& db_path,
                             const std::string& schema_sql) {
  sqlite3* raw = nullptr;
  if (sqlite3_open(db_path.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("open");
  ledger::Connection conn(raw);
  char* err = nullptr;
  if (sqlite3_exec(raw, schema_sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string text = err;
    sqlite3_free(err);
    throw std::runtime_error(text);
  }
  state.db.with([&](std::optional<ledger::Connection>& slot) { slot = std::move(conn); });
}

inline const char* kFakeSchema = R"sql(
  PRAGMA user_version = 9;
  CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);
  CREATE TABLE members(id INTEGER PRIMARY KEY);
  CREATE TABLE assets(id INTEGER PRIMARY KEY);
  CREATE TABLE transactions(id INTEGER PRIMARY KEY, instrument_id INTEGER);
  CREATE TABLE backup_state(id INTEGER PRIMARY KEY, seq INTEGER NOT NULL DEFAULT 0,
                            backed_up_seq INTEGER NOT NULL DEFAULT 0, changed_at INTEGER);
  INSERT INTO backup_state VALUES (1, 7, 0, NULL);
  INSERT INTO members VALUES (1), (2);
  INSERT INTO assets VALUES (1);
  INSERT INTO transactions VALUES (1, 10), (2, 10), (3, 11);
)sql";

// One entry of an archive built for a test.
struct ZipItem {
  std::string name;
  std::string bytes;
  bool stored = false;
  bool encrypted = false;
  bool symlink = false;
};

// Builds an archive with the items in order. Names may repeat (libzip refuses that, so a
// repeat is added under a stand-in name of the same length and patched afterwards).
inline void make_zip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
  if (items.empty()) {  // libzip writes no file for an empty archive
    write_file(path, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return;
  }
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) throw std::runtime_error("zip_open");
  std::vector<std::pair<std::string, std::string>> patches;
  for (const auto& item : items) {
    std::string name = item.name;
    if (zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW) >= 0) {
      name[0] = static_cast<char>('#' + patches.size());
      patches.emplace_back(name, item.name);
    }
    zip_source_t* src = zip_source_buffer(za, item.bytes.data(), item.bytes.size(), 0);
    zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
    if (index < 0) throw std::runtime_error(zip_strerror(za));
    zip_set_file_compression(za, index, item.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    if (item.encrypted) zip_file_set_encryption(za, index, ZIP_EM_AES_256, "secret");
    if (item.symlink) {
      zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
  }
  if (zip_close(za) < 0) throw std::runtime_error(zip_strerror(za));
  if (patches.empty()) return;
  std::string bytes = read_file(path);
  for (const auto& [stand_in, real] : patches) {
    for (auto at = bytes.find(stand_in); at != std::string::npos; at = bytes.find(stand_in, at)) {
      bytes.replace(at, real.size(), real);
    }
  }
  write_file(path, bytes);
}

// A valid archive's entries: key file, encrypted database, optional extras.
inline std::vector<ZipItem> good_items(std::vector<ZipItem> extra = {}) {
  std::vector<ZipItem> items{{"brisvale.json", key_file_text()},
                             {"brisvale.db", encrypted_looking(4096)}};
  items.insert(items.end(), extra.begin(), extra.end());
  return items;
}

}  // namespace brisvale::testing
