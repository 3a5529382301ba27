#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/test_context.h"
#include "vault/new_ledger_kdf.h"

namespace brisvale::testing {

// Ledgers made by these tests use tiny Argon2 costs; the one test at the real costs says so.
inline const bool kTinyKdf = [] {
  vault::override_new_ledger_kdf_for_tests(crypto::KdfParams{64, 1, 1});
  return true;
}();

inline const std::string kPassword = "correct horse";

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline bool unlocked(TestApp& app) { return app.ok("vault_status")["unlocked"].get<bool>(); }
inline bool exists(TestApp& app) { return app.ok("vault_status")["exists"].get<bool>(); }

// Creates a ledger with kPassword and answers its recovery key.
inline std::string create_ledger(TestApp& app) {
  return app.ok("vault_create", {{"password", kPassword}}).get<std::string>();
}

inline Json key_file(TestApp& app) {
  return Json::parse(read_text(app.data_dir / "brisvale.json"));
}

inline bool is_set_aside_name(const std::filesystem::path& p, const std::string& prefix) {
  return std::regex_match(p.filename().string(), std::regex(prefix + R"(-\d{8}-\d{6})"));
}

}  // namespace brisvale::testing
