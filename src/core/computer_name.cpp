#include "core/computer_name.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "core/utf8.h"

namespace brisvale {

namespace {

// Length in bytes of a Unicode White_Space character at the start of s, 0 if none.
std::size_t white_space_at(std::string_view s) {
  static constexpr std::string_view kMultiByte[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
      "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
      "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  if (!s.empty() && (s[0] == ' ' || (s[0] >= '\t' && s[0] <= '\r'))) return 1;
  for (auto w : kMultiByte) {
    if (s.starts_with(w)) return w.size();
  }
  return 0;
}

std::size_t white_space_before(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    if (white_space_at(s.substr(s.size() - n)) == n) return n;
  }
  return 0;
}

std::string trimmed(std::string_view s) {
  while (std::size_t n = white_space_at(s)) s.remove_prefix(n);
  while (std::size_t n = white_space_before(s)) s.remove_suffix(n);
  return std::string(s);
}

}  // namespace

std::string computer_name() {
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) continue;
    if (std::string t = trimmed(value); !t.empty()) return t;
  }
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) == 0 && is_valid_utf8(buffer.data())) {
    return trimmed(buffer.data());
  }
  return "";
}

}  // namespace brisvale
