#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the services' plain text and their dates.
namespace brisvale::providers {

// Trims characters with the Unicode White_Space property from both ends of UTF-8 text.
std::string_view trim_unicode(std::string_view text);

// The lines of a text: cut after every LF, one CR right before it removed; a last line
// without LF counts, a final LF makes no empty line.
std::vector<std::string_view> text_lines(std::string_view text);

// A whole text read as a decimal floating-point number: optional sign, digits with an
// optional point, optional exponent; also inf, infinity and nan in any case.
std::optional<double> parse_decimal(std::string_view text);

// The days since 1970-01-01 of a proleptic Gregorian date (negative before it).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

// The UTC calendar date of a Unix time as "%Y-%m-%d" (days rounded toward minus infinity).
std::optional<std::string> utc_date_text(std::int64_t unix_seconds);

// A date written "%d-%b-%Y" (14-Dec-2024, month in any case) as "%Y-%m-%d".
std::optional<std::string> to_iso_date(std::string_view text);

// A date written "%d-%m-%Y" (05-01-2024) as "%Y-%m-%d".
std::optional<std::string> from_day_month_year(std::string_view text);

// A date written "%Y-%m-%d" as days since 1970-01-01. Throws CommandError with the fault:
// "input is out of range", "input contains invalid characters", "premature end of input"
// or "trailing input".
std::int64_t parse_iso_date(std::string_view text);

}  // namespace brisvale::providers
