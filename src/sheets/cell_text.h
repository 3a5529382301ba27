#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How one cell value becomes the text the page receives. Every reader converts its cells
// through these, so the four formats agree to the character.
namespace brisvale::sheets {

std::string integer_text(std::int64_t value);

// Integral values below 1e15 as digits; everything else as the shortest text that reads back
// as the same double, always positional (never an exponent).
std::string float_text(double value);

// The string without leading and trailing Unicode white space.
std::string trimmed_text(std::string_view utf8);

inline std::string bool_text(bool value) { return value ? "true" : "false"; }

// The calendar date ("%Y-%m-%d") of a date serial; falls back to the serial's own digits
// when the date cannot be represented.
std::string date_text(double serial, bool date1904);

// The first ten characters (code points) of an ISO 8601 date-time text.
std::string iso_date_time_text(std::string_view utf8);

}  // namespace brisvale::sheets
