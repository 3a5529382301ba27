#include "sheets/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brisvale::sheets {
namespace {

// Shortest round-trip digits laid out positionally: to_chars gives "d.ddde±x", which is
// re-placed around the decimal point.
std::string positional_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // The decimal point sits after `point` digits (may be <= 0 or beyond the digits).
  const int point = exponent + 1;
  const int count = static_cast<int>(digits.size());
  std::string out;
  if (negative) out.push_back('-');
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
  return out;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the UTF-8 sequence starting with lead byte b (1 for stray bytes).
std::size_t sequence_length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (len == 1) return b;
  char32_t c = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

}  // namespace

std::string integer_text(std::int64_t value) { return std::to_string(value); }

std::string float_text(double value) {
  if (std::fabs(value) < 1e15 && value - std::trunc(value) == 0.0) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return positional_text(value);
}

std::string trimmed_text(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t len = sequence_length(static_cast<unsigned char>(s[begin]));
    if (begin + len > s.size() || !is_white_space(decode_at(s, begin, len))) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the lead byte of the last sequence.
    std::size_t lead = end - 1;
    while (lead > begin && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80 && end - lead < 4) {
      --lead;
    }
    const std::size_t len = sequence_length(static_cast<unsigned char>(s[lead]));
    if (lead + len != end || !is_white_space(decode_at(s, lead, len))) break;
    end = lead;
  }
  return std::string(s.substr(begin, end - begin));
}

std::string date_text(double serial, bool date1904) {
  double d = date1904 ? serial + 1462.0 : serial;
  if (d < 60.0) d += 1.0;
  const double ms_real = std::round(d * 86'400'000.0);
  // 2^63 is exactly representable; anything at or above it (or NaN) does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(ms_real >= -kLimit && ms_real < kLimit)) return positional_text(serial);
  const auto ms = static_cast<std::int64_t>(ms_real);
  const std::int64_t days = days_from_civil(1899, 12, 30) + floor_div(ms, 86'400'000);
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_from_days(days, year, month, day);
  if (year < -262143 || year > 262142) return positional_text(serial);

  std::string out;
  if (year > 9999) out.push_back('+');
  if (year < 0) out.push_back('-');
  const std::string digits = std::to_string(year < 0 ? -year : year);
  if (digits.size() < 4) out.append(4 - digits.size(), '0');
  out += digits;
  const char two[] = {'-', static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
                      '-', static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10)};
  out.append(two, sizeof two);
  return out;
}

std::string iso_date_time_text(std::string_view s) {
  std::size_t i = 0;
  for (int chars = 0; chars < 10 && i < s.size(); ++chars) {
    i += sequence_length(static_cast<unsigned char>(s[i]));
  }
  return std::string(s.substr(0, std::min(i, s.size())));
}

}  // namespace brisvale::sheets
