#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Which cell styles show numbers as dates. The formats that carry numeric cells with a style
// index (xlsx, xlsb, xls) all number their formats the same way.
namespace brisvale::sheets {

// Whether a number format code shows a date, a time or a duration: a y, m, d, h or s outside
// quotes, escapes and bracketed colours or locales, or an elapsed-time bracket like [h].
bool is_date_format_code(std::string_view code);

class NumberFormats {
 public:
  // A format the workbook defines itself; it replaces a built-in one with the same id.
  void define(std::uint32_t id, std::string code) { custom_[id] = std::move(code); }
  bool is_date(std::uint32_t id) const;

  // Styles (by index) whose format, by id, shows dates.
  std::vector<bool> date_styles(const std::vector<std::uint32_t>& style_formats) const;

 private:
  std::map<std::uint32_t, std::string> custom_;
};

}  // namespace brisvale::sheets
