/*
 * Answers the sheet_rows command: the JSON byte array is checked and converted, read_sheet_rows
 * runs inside run_blocking, and the resulting rows become a JSON array of arrays of strings. The
 * file's bytes and the cell texts are moved from step to step, since copies of a large file would
 * multiply the memory in use.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "sheets/commands.h"
#include "sheets/read_sheet_rows.h"

namespace brisvale::sheets {
namespace {

// The file's bytes as the page sends them: a JSON array of integers from 0 to 255.
struct ByteArray {
  std::vector<std::uint8_t> bytes;
};

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    default:
      return value.type_name();
  }
}

// The JSON library finds this by argument-dependent lookup, so it must stay in the namespace of
// ByteArray.
void from_json(const Json& value, ByteArray& out) {
  if (!value.is_array()) {
    throw Json::type_error::create(
        302, "invalid type: " + describe(value) + ", expected an array of bytes", &value);
  }
  out.bytes.reserve(value.size());
  std::size_t index = 0;
  for (const Json& element : value) {
    // Parsed JSON stores integers without a minus sign as unsigned, so -1, 1.0 and strings fail
    // here, while 256 fails the range check; all end in the error below, which names the
    // zero-based position.
    if (element.is_number_unsigned()) {
      const auto byte = element.get<std::uint64_t>();
      if (byte <= 255) {
        out.bytes.push_back(static_cast<std::uint8_t>(byte));
        ++index;
        continue;
      }
    }
    throw Json::type_error::create(302,
                                   "invalid value: " + describe(element) +
                                       ", expected an integer from 0 to 255 (element " +
                                       std::to_string(index) + ")",
                                   &value);
  }
}

}  // namespace

Json sheet_rows(Context& ctx, const Args& args) {
  ByteArray input = args.get<ByteArray>("bytes");
  Rows rows = ctx.runtime.run_blocking(
      [bytes = std::move(input.bytes)]() mutable { return read_sheet_rows(std::move(bytes)); });
  Json answer = Json::array();
  answer.get_ref<Json::array_t&>().reserve(rows.size());
  for (Row& row : rows) {
    Json cells = Json::array();
    auto& list = cells.get_ref<Json::array_t&>();
    list.reserve(row.size());
    for (std::string& text : row) list.emplace_back(std::move(text));
    // Swapping with a temporary frees the row's buffer at once, whereas clear() would keep its
    // capacity.
    Row().swap(row);  // the texts live on in the answer only
    answer.get_ref<Json::array_t&>().push_back(std::move(cells));
  }
  return answer;
}

}  // namespace brisvale::sheets
