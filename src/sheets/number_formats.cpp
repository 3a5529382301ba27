#include "sheets/number_formats.h"

#include <cctype>

namespace brisvale::sheets {
namespace {

// The built-in date, time and duration formats, including the East Asian date ones.
bool is_builtin_date(std::uint32_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

bool is_date_letter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_date_format_code(std::string_view code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // an escaped literal, a space as wide as a character, a fill character
    } else if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // [h], [mm], [ss]: elapsed time. Anything else ([Red], [$-409], [>100]) is no date.
      bool elapsed = !inside.empty();
      for (char k : inside) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
        if (lower != 'h' && lower != 'm' && lower != 's') elapsed = false;
      }
      if (elapsed) return true;
      i = close;
    } else if (is_date_letter(c)) {
      return true;
    }
  }
  return false;
}

bool NumberFormats::is_date(std::uint32_t id) const {
  if (auto it = custom_.find(id); it != custom_.end()) return is_date_format_code(it->second);
  return is_builtin_date(id);
}

std::vector<bool> NumberFormats::date_styles(
    const std::vector<std::uint32_t>& style_formats) const {
  std::vector<bool> out;
  out.reserve(style_formats.size());
  for (std::uint32_t id : style_formats) out.push_back(is_date(id));
  return out;
}

}  // namespace brisvale::sheets
