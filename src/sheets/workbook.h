#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The common shape of the four workbook readers: a workbook lists its sheets in order and
// hands each sheet's cells, already turned into text, to a `SheetCells`.
namespace brisvale::sheets {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using Bytes = std::span<const std::uint8_t>;

// The answer would outgrow what one call may hold. Unlike other reader failures this ends the
// whole call with its text instead of skipping a sheet or a format.
class TooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// More rows than any statement holds: refused in a sentence of its own, as soon as a reader
// reaches the row past the limit, before the rest of the file is read.
class TooManyRows : public TooLarge {
 public:
  TooManyRows();
};

// What one call may hold: cells in the answer (padding cells and rows included), cells the
// readers produce, and bytes of cell text. A stray value at the far corner of a sheet or a
// cell repeated a million times must end in an error, never in exhausted memory. The limits
// are far beyond any statement a person imports.
class Budget {
 public:
  static constexpr std::uint64_t kMaxCells = 5'000'000;
  static constexpr std::uint64_t kMaxTextBytes = 256ull << 20;
  // Bytes of sheet data walked over all sheets: several sheets may name the same part.
  static constexpr std::uint64_t kMaxScannedBytes = 2ull << 30;
  // Rows of the answer, empty ones and sheet separators included.
  static constexpr std::uint64_t kMaxAnswerRows = 50'000;

  // Cells (or rows) of the answer.
  void take_cells(std::uint64_t n);
  // Rows of the answer, and a check that a sheet about to add `n` of them still fits.
  void take_rows(std::uint64_t n);
  void expect_rows(std::uint64_t n) const;
  // One cell a reader produced.
  void take_read_cell(std::uint64_t text_bytes);
  // Fails at once when more cells and text would not fit, before a reader makes them.
  void expect_read(std::uint64_t cells, std::uint64_t text_bytes) const;
  // Sheet data about to be walked.
  void take_scanned(std::uint64_t bytes);
  // A workbook's table of shared strings cannot usefully hold more strings than cells.
  static void check_shared_strings(std::size_t count);

 private:
  std::uint64_t cells_ = 0;
  std::uint64_t read_cells_ = 0;
  std::uint64_t text_ = 0;
  std::uint64_t scanned_ = 0;
  std::uint64_t rows_ = 0;
};

// One sheet's cells, added in any order, laid out as the rows of the sheet's used rectangle:
// from the first to the last row and column that hold a value. Only cells that hold a value
// are added; an added cell may still have an empty text (errors, blank strings).
class SheetCells {
 public:
  explicit SheetCells(Budget& budget) : budget_(budget) {}

  void add(std::uint32_t row, std::uint32_t col, std::string text);
  // Fails at once when more cells and text would not fit (a value repeated beyond reason).
  void expect(std::uint64_t cells, std::uint64_t text_bytes) const {
    budget_.expect_read(cells, text_bytes);
  }

  // Sheet data about to be walked (counted against the call's budget).
  void scanning(std::uint64_t bytes) { budget_.take_scanned(bytes); }

  // Appends the rectangle's rows, each without its trailing empty texts.
  void append_rows(Rows& out);

 private:
  struct Entry {
    std::uint32_t row;
    std::uint32_t col;
    std::string text;
  };
  Budget& budget_;
  std::vector<Entry> entries_;
  bool ordered_ = true;
  std::uint32_t min_row_ = 0;
  std::uint32_t max_row_ = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  // Every sheet the workbook declares, hidden ones and chart sheets included, in order.
  virtual std::size_t sheet_count() const = 0;
  // Throws when the sheet cannot be read; the caller then skips it.
  virtual void read_sheet(std::size_t index, SheetCells& cells) = 0;
};

// Each opener returns null or throws when the bytes are not a workbook it can read. The
// workbook keeps a view of the bytes, which must outlive it.
std::unique_ptr<Workbook> open_xls(Bytes bytes);
std::unique_ptr<Workbook> open_xlsx(Bytes bytes);
std::unique_ptr<Workbook> open_xlsb(Bytes bytes);
std::unique_ptr<Workbook> open_ods(Bytes bytes);

// The largest sheet any of the formats' writers makes; readers refuse addresses beyond it.
inline constexpr std::uint32_t kMaxRows = 1u << 24;
inline constexpr std::uint32_t kMaxColumns = 1u << 14;

}  // namespace brisvale::sheets
