#include "backup/time_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace brisvale::backup {

std::string rfc3339_utc(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(at.time_since_epoch());
  auto secs = duration_cast<seconds>(since_epoch);
  if (secs > since_epoch) secs -= seconds(1);  // floor for times before 1970
  const auto nanos = (since_epoch - secs).count();
  const std::time_t t = secs.count();
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out(buf, static_cast<std::size_t>(n));
  if (nanos != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, "%09lld", static_cast<long long>(nanos));
    std::size_t digits = 9;
    if (nanos % 1'000'000 == 0) {
      digits = 3;
    } else if (nanos % 1'000 == 0) {
      digits = 6;
    }
    out += '.';
    out.append(frac, digits);
  }
  out += "+00:00";
  return out;
}

namespace {

bool take_digits(std::string_view& s, std::size_t n, int& out) {
  if (s.size() < n) return false;
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  out = value;
  s.remove_prefix(n);
  return true;
}

bool take_char(std::string_view& s, char a, char b = '\0') {
  if (s.empty() || (s[0] != a && (b == '\0' || s[0] != b))) return false;
  s.remove_prefix(1);
  return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339(std::string_view text) {
  auto ns = parse_rfc3339_ns(text);
  if (!ns) return std::nullopt;
  return *ns >= 0 ? *ns / 1'000'000'000 : (*ns - 999'999'999) / 1'000'000'000;
}

std::optional<std::int64_t> parse_rfc3339_ns(std::string_view s) {
  int year, month, day, hour, minute, second;
  if (!take_digits(s, 4, year) || !take_char(s, '-') || !take_digits(s, 2, month) ||
      !take_char(s, '-') || !take_digits(s, 2, day) ||
      !(take_char(s, 'T', 't') || take_char(s, ' ')) || !take_digits(s, 2, hour) ||
      !take_char(s, ':') || !take_digits(s, 2, minute) || !take_char(s, ':') ||
      !take_digits(s, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
  std::int64_t nanos = 0;
  if (take_char(s, '.')) {
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
      if (n < 9) nanos = nanos * 10 + (s[n] - '0');
      ++n;
    }
    if (n == 0) return std::nullopt;
    for (std::size_t k = n; k < 9; ++k) nanos *= 10;
    s.remove_prefix(n);
  }
  int offset = 0;
  if (take_char(s, 'Z', 'z')) {
    offset = 0;
  } else {
    const bool minus = !s.empty() && s[0] == '-';
    int oh, om;
    if (!take_char(s, '+', '-') || !take_digits(s, 2, oh) || !take_char(s, ':') ||
        !take_digits(s, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offset = (oh * 60 + om) * 60 * (minus ? -1 : 1);
  }
  if (!s.empty()) return std::nullopt;
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t secs =
      days * 86400 + hour * 3600 + minute * 60 + std::min(second, 59) - offset;
  return secs * 1'000'000'000 + nanos;
}

}  // namespace brisvale::backup
