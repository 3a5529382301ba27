#pragma once

#include <cstdint>
#include <vector>

#include "sheets/workbook.h"

namespace brisvale::sheets {

// The rows of every sheet of an xls, xlsx, xlsb or ods workbook, as text, one empty row
// between sheets. Takes the bytes over and releases them before returning. Fails (with a
// CommandError) with "The file is empty." or "Not a readable spreadsheet: {reason}".
Rows read_sheet_rows(std::vector<std::uint8_t> bytes);

}  // namespace brisvale::sheets
