/*
 * Enforces the limits of one call and turns a sheet's scattered cells into dense rows. A reader
 * passes cells to SheetCells::add, which charges them to the Budget before storing them;
 * append_rows then sorts them if needed, charges the answer's cells and rows, and fills the gaps
 * with empty texts. The Budget is held by reference, so sheets given the same one share its
 * totals. A limit that is passed throws TooLarge or its subclass TooManyRows.
 */
#include <algorithm>
#include <string>

#include "sheets/workbook.h"

namespace brisvale::sheets {

namespace {

[[noreturn]] void too_many_cells() {
  throw TooLarge("Too large to read (more than " + std::to_string(Budget::kMaxCells / 1'000'000) +
                 " million cells)");
}

[[noreturn]] void too_much_text() {
  throw TooLarge("Too large to read (more than " + std::to_string(Budget::kMaxTextBytes >> 20) +
                 " MB of text)");
}

}  // namespace

TooManyRows::TooManyRows()
    : TooLarge("This file has more than 50,000 rows, far more than any statement or list of "
               "deposits, so it was not read. Check that you chose the right file.") {}

void Budget::take_rows(std::uint64_t n) {
  expect_rows(n);
  rows_ += n;
}

void Budget::expect_rows(std::uint64_t n) const {
  // Subtracting avoids overflow for a huge n, and cannot wrap because rows_ grows only after this
  // check. With 49,990 rows taken, 10 more fit and 11 throw.
  if (n > kMaxAnswerRows - rows_) throw TooManyRows();
}

void Budget::take_cells(std::uint64_t n) {
  cells_ += n;
  if (cells_ > kMaxCells) too_many_cells();
}

void Budget::take_read_cell(std::uint64_t text_bytes) {
  expect_read(1, text_bytes);
  ++read_cells_;
  text_ += text_bytes;
}

void Budget::expect_read(std::uint64_t cells, std::uint64_t text_bytes) const {
  if (cells > kMaxCells - read_cells_) too_many_cells();
  if (text_bytes > kMaxTextBytes - text_) too_much_text();
}

void Budget::take_scanned(std::uint64_t bytes) {
  scanned_ += bytes;
  if (scanned_ > kMaxScannedBytes) {
    throw TooLarge("Too large to read (more than " + std::to_string(kMaxScannedBytes >> 30) +
                   " GB of sheet data)");
  }
}

void Budget::check_shared_strings(std::size_t count) {
  if (count > kMaxCells) {
    throw TooLarge("Too large to read (more than " + std::to_string(kMaxCells / 1'000'000) +
                   " million shared strings)");
  }
}

void SheetCells::add(std::uint32_t row, std::uint32_t col, std::string text) {
  budget_.take_read_cell(text.size());
  if (entries_.empty()) {
    min_row_ = max_row_ = row;
  } else {
    const Entry& last = entries_.back();
    // Cells that arrive in strictly rising row and column order spare append_rows the sort.
    if (row < last.row || (row == last.row && col <= last.col)) ordered_ = false;
    min_row_ = std::min(min_row_, row);
    max_row_ = std::max(max_row_, row);
  }
  // The sheet's rows so far can only grow: a file past the limit stops here, not at its end.
  budget_.expect_rows(std::uint64_t{max_row_} - min_row_ + 1);
  entries_.push_back(Entry{row, col, std::move(text)});
}

void SheetCells::append_rows(Rows& out) {
  if (entries_.empty()) return;
  if (!ordered_) {
    // Stable, so of two values for one position the one read last wins below.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
  }
  // The entries are ordered by row first, so the leftmost column may sit in any of them and needs
  // a full scan.
  std::uint32_t first_col = entries_.front().col;
  for (const Entry& e : entries_) first_col = std::min(first_col, e.col);
  const std::uint32_t first_row = entries_.front().row;
  const std::uint32_t last_row = entries_.back().row;
  // Every row costs one cell, even an empty one, and its width is charged on top below: a row
  // three cells wide costs four. The row count was only checked in add and is charged here.
  budget_.take_cells(std::uint64_t{last_row} - first_row + 1);
  budget_.take_rows(std::uint64_t{last_row} - first_row + 1);
  out.reserve(out.size() + (last_row - first_row + 1));

  std::size_t i = 0;
  // A 64-bit counter cannot wrap past last_row, even if that is the largest 32-bit value.
  for (std::uint64_t row = first_row; row <= last_row; ++row) {
    std::size_t end = i;
    while (end < entries_.size() && entries_[end].row == row) ++end;
    // Left equal to end, this means the row has no text; an empty row is then appended, so the gap
    // keeps its place.
    std::size_t last_text = end;
    for (std::size_t k = end; k > i; --k) {
      if (!entries_[k - 1].text.empty()) {
        last_text = k - 1;
        break;
      }
    }
    Row cells;
    if (last_text != end) {
      const std::size_t width = entries_[last_text].col - first_col + 1;
      budget_.take_cells(width);
      cells.resize(width);
      // With first_col 2 and texts in columns 2 and 4, the width is 3 and the middle cell stays
      // empty.
      for (std::size_t k = i; k <= last_text; ++k) {
        cells[entries_[k].col - first_col] = std::move(entries_[k].text);
      }
    }
    out.push_back(std::move(cells));
    i = end;
  }
  entries_.clear();
}

}  // namespace brisvale::sheets
