#include "sheets/read_sheet_rows.h"

#include <exception>
#include <new>
#include <string>

#include "core/command_error.h"

namespace brisvale::sheets {
namespace {

[[noreturn]] void unreadable(const std::string& reason) {
  throw CommandError("Not a readable spreadsheet: " + reason);
}

// The first format, in a fixed order, whose reader opens the bytes. What a reader cannot
// parse only means it is not that format.
std::unique_ptr<Workbook> open_workbook(Bytes bytes) {
  for (auto open : {open_xls, open_xlsx, open_xlsb, open_ods}) {
    try {
      if (auto workbook = open(bytes)) return workbook;
    } catch (const TooLarge&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

Rows read_rows(Bytes bytes) {
  std::unique_ptr<Workbook> workbook = open_workbook(bytes);
  if (!workbook) unreadable("Cannot detect file format");
  Budget budget;
  Rows rows;
  for (std::size_t i = 0; i < workbook->sheet_count(); ++i) {
    SheetCells cells(budget);
    try {
      workbook->read_sheet(i, cells);
    } catch (const TooLarge&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      continue;  // a sheet that cannot be read adds nothing, not even its separator
    }
    if (!rows.empty()) {
      budget.take_cells(1);
      budget.take_rows(1);
      rows.emplace_back();
    }
    cells.append_rows(rows);
  }
  return rows;
}

}  // namespace

Rows read_sheet_rows(std::vector<std::uint8_t> bytes) {
  if (bytes.empty()) throw CommandError("The file is empty.");
  const std::vector<std::uint8_t> owned = std::move(bytes);
  try {
    return read_rows(owned);
  } catch (const TooManyRows& e) {
    throw CommandError(e.what());
  } catch (const TooLarge& e) {
    unreadable(e.what());
  } catch (const std::bad_alloc&) {
    unreadable("Too large to read (out of memory)");
  }
}

}  // namespace brisvale::sheets
