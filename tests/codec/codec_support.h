#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ledger/codec/cipher_vfs.h"
#include "ledger/codec/page_codec.h"
#include "support/test_context.h"

namespace brisvale::codec::test {

// 64 hex digits; different seeds give different keys.
inline std::string key_hex(int seed) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The step 13 shares no factor with 16, so 16 digits in a row use all hex digits; seed 1 starts
  // 7, 4, 1. Seeds count modulo 16: 17 gives the same key as 1.
  for (int i = 0; i < 64; ++i) hex += digits[(seed * 7 + i * 13) % 16];
  return hex;
}

inline std::string key_statement(const std::string& hex) {
  return "PRAGMA key = \"x'" + hex + "'\";";
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  // A file that can't be opened reads as an empty vector, not as an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline bool contains(const std::vector<std::uint8_t>& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// One connection through the cipher VFS (or plain SQLite), closed when it goes.
class Db {
 public:
  explicit Db(const std::filesystem::path& path, const char* vfs = kCipherVfsName) {
    // Must come before the open, which looks the VFS up by name. SQLITE_OPEN_URI below lets a path
    // such as "file:...?psow=0" carry parameters.
    register_cipher_vfs();
    const int rc = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, vfs);
    if (rc != SQLITE_OK) ADD_FAILURE() << "open: " << sqlite3_errmsg(db_);
    sqlite3_extended_result_codes(db_, 1);
  }
  Db(const std::filesystem::path& path, const std::string& hex) : Db(path) {
    EXPECT_EQ(key(hex), "ok");
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  sqlite3* get() const { return db_; }

  // The answer row of the key pragma, or the error text.
  std::string key(const std::string& hex) { return text(key_statement(hex)); }

  // Runs statements; the error text, empty on success.
  std::string exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    std::string out = rc == SQLITE_OK ? "" : (err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    return out;
  }

  // The first column of the first row as text ("" when no row), or "error: <text>".
  std::string text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in sql is compiled; anything after it is ignored, so use exec for
    // several.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return std::string("error: ") + sqlite3_errmsg(db_);
    }
    std::string out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      // An SQL NULL gives "", the same as no row; rows() prints NULL and tells them apart.
      out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
      out = std::string("error: ") + sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return out;
  }

  // Every row, columns joined by '|', rows by '\n'.
  std::string rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return std::string("error: ") + sqlite3_errmsg(db_);
    }
    std::string out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (i) out += '|';
        const auto* t = sqlite3_column_text(stmt, i);
        out += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
      out += '\n';
    }
    // An error part-way is appended after the rows already read, and the message is taken before
    // finalize can change it.
    if (rc != SQLITE_DONE) out += std::string("error: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace brisvale::codec::test
