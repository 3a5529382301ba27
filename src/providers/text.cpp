#include "providers/text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

#include "core/command_error.h"

namespace brisvale::providers {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point starting at `i` and its length; ill-formed bytes read as themselves.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + len > s.size()) return {b, 1};
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, len};
}

// Where the code point that ends right before `end` begins.
std::size_t start_before(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto [c, len] = decode_at(s, i);
    if (!is_white_space(c)) break;
    i += len;
  }
  return s.substr(i);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int64_t kMinYear = -262144;
constexpr std::int64_t kMaxYear = 262143;

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

bool valid_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, static_cast<unsigned>(month));
}

std::string format_date(std::int64_t year, unsigned month, unsigned day) {
  char buf[32];
  if (year >= 0 && year <= 9999) {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
  } else {
    std::snprintf(buf, sizeof buf, "%+05lld-%02u-%02u", static_cast<long long>(year), month, day);
  }
  return buf;
}

enum class Fault { kNone, kOutOfRange, kInvalid, kTooShort, kTooLong };

// Reads 1..max_digits decimal digits at the front of s (after white space).
Fault scan_number(std::string_view& s, std::size_t max_digits, std::int64_t& value) {
  s = trim_start(s);
  if (s.empty()) return Fault::kTooShort;
  if (!is_digit(s[0])) return Fault::kInvalid;
  value = 0;
  std::size_t i = 0;
  while (i < s.size() && i < max_digits && is_digit(s[i])) {
    if (value > (INT64_MAX - 9) / 10) return Fault::kOutOfRange;
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  s.remove_prefix(i);
  return Fault::kNone;
}

Fault scan_literal(std::string_view& s, char c) {
  if (s.empty()) return Fault::kTooShort;
  if (s[0] != c) return Fault::kInvalid;
  s.remove_prefix(1);
  return Fault::kNone;
}

std::optional<unsigned> short_month(std::string_view& s) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (s.size() < 3) return std::nullopt;
  std::string lower(s.substr(0, 3));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (lower == kMonths[m]) {
      s.remove_prefix(3);
      return static_cast<unsigned>(m + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  text = trim_start(text);
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = start_before(text, end);
    auto [c, len] = decode_at(text, start);
    if (start + len != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::optional<double> parse_decimal(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  std::string lower(body);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const bool negative = !text.empty() && text[0] == '-';
  if (lower == "inf" || lower == "infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();

  // digits [. digits] [e [sign] digits], at least one digit in the mantissa
  std::size_t i = 0, mantissa_digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;

  double value = 0;
  auto result = std::from_chars(body.data(), body.data() + body.size(), value);
  // Beyond the range of a double the reading is infinity or zero, as a float parser rounds.
  if (result.ec == std::errc::result_out_of_range) {
    const bool big = lower.find('e') == std::string::npos || lower[lower.find('e') + 1] != '-';
    value = big ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::string> utc_date_text(std::int64_t unix_seconds) {
  std::int64_t z = unix_seconds / 86400;
  if (unix_seconds % 86400 < 0) --z;
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
  if (y < kMinYear || y > kMaxYear) return std::nullopt;
  return format_date(y, m, d);
}

std::optional<std::string> to_iso_date(std::string_view text) {
  std::string_view s = trim_unicode(text);
  std::int64_t day = 0, year = 0;
  if (scan_number(s, 2, day) != Fault::kNone) return std::nullopt;
  if (scan_literal(s, '-') != Fault::kNone) return std::nullopt;
  auto month = short_month(s);
  if (!month) return std::nullopt;
  if (scan_literal(s, '-') != Fault::kNone) return std::nullopt;
  if (scan_number(s, 4, year) != Fault::kNone) return std::nullopt;
  if (!s.empty() || !valid_date(year, *month, day)) return std::nullopt;
  return format_date(year, *month, static_cast<unsigned>(day));
}

std::optional<std::string> from_day_month_year(std::string_view text) {
  std::string_view s = text;
  std::int64_t day = 0, month = 0, year = 0;
  const bool read = scan_number(s, 2, day) == Fault::kNone &&
                    scan_literal(s, '-') == Fault::kNone &&
                    scan_number(s, 2, month) == Fault::kNone &&
                    scan_literal(s, '-') == Fault::kNone && scan_number(s, 4, year) == Fault::kNone;
  if (!read || !s.empty() || !valid_date(year, month, day)) return std::nullopt;
  return format_date(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::int64_t parse_iso_date(std::string_view text) {
  std::string_view s = text;
  std::int64_t year = 0, month = 0, day = 0;
  Fault fault = Fault::kNone;
  auto step = [&](Fault f) {
    if (fault == Fault::kNone) fault = f;
    return fault == Fault::kNone;
  };
  // A year may carry a sign and then any number of digits; without one, at most four.
  auto scan_year = [&]() {
    s = trim_start(s);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      const bool negative = s[0] == '-';
      s.remove_prefix(1);
      Fault f = scan_number(s, SIZE_MAX, year);
      if (negative) year = -year;
      return f;
    }
    return scan_number(s, 4, year);
  };
  step(scan_year()) && step(scan_literal(s, '-')) && step(scan_number(s, 2, month)) &&
      step(scan_literal(s, '-')) && step(scan_number(s, 2, day));
  if (fault == Fault::kNone && !s.empty()) fault = Fault::kTooLong;
  if (fault == Fault::kNone && !valid_date(year, month, day)) fault = Fault::kOutOfRange;
  switch (fault) {
    case Fault::kNone:
      return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    case Fault::kOutOfRange:
      throw CommandError("input is out of range");
    case Fault::kInvalid:
      throw CommandError("input contains invalid characters");
    case Fault::kTooShort:
      throw CommandError("premature end of input");
    case Fault::kTooLong:
      throw CommandError("trailing input");
  }
  return 0;
}

}  // namespace brisvale::providers
