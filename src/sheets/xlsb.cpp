// Excel binary workbooks (xlsb): the package of xlsx, with binary record parts.
#include <cctype>
#include <optional>
#include <stdexcept>

#include "sheets/binary.h"
#include "sheets/cell_text.h"
#include "sheets/number_formats.h"
#include "sheets/package.h"
#include "sheets/text.h"
#include "sheets/workbook.h"

namespace brisvale::sheets {
namespace {

// Reads a binary workbook by walking each part of the package as a flat run of records: Records
// splits a part into records and Fields reads the values inside one. open_xlsb goes through the
// workbook part for the date system and the sheet list, then loads shared strings and date styles,
// and hands everything to XlsbWorkbook. read_sheet later walks one sheet part and carries the
// current row from record to record, since a cell record gives only its column. A package of
// another kind gives null, while damaged records throw.
[[noreturn]] void damaged(const char* what) { throw std::runtime_error(what); }

enum : std::uint32_t {
  kRowHeader = 0x0000,
  kCellRk = 0x0002,
  kCellError = 0x0003,
  kCellBool = 0x0004,
  kCellReal = 0x0005,
  kCellString = 0x0006,
  kCellShared = 0x0007,
  kFormulaString = 0x0008,
  kFormulaNumber = 0x0009,
  kFormulaBool = 0x000A,
  kFormulaError = 0x000B,
  kSharedItem = 0x0013,
  kFormat = 0x002C,
  kXf = 0x002F,
  kCellRichString = 0x003E,
  kBeginSheetData = 0x0091,
  kEndSheetData = 0x0092,
  kWorkbookProps = 0x0099,
  kSheet = 0x009C,
  kBeginCellXfs = 0x0269,
  kEndCellXfs = 0x026A,
};

// One record of a binary part: a variable-length type and size, then the data.
struct Record {
  std::uint32_t type;
  const std::uint8_t* data;
  std::size_t size;
};

// Keeps pointers into the string it is given, and the records it returns point there too, so that
// string must outlive both.
class Records {
 public:
  explicit Records(const std::string& part)
      : p_(reinterpret_cast<const std::uint8_t*>(part.data())), end_(p_ + part.size()) {}

  // The next record; nullopt at the end. A record running past the part is damage.
  std::optional<Record> next() {
    if (p_ == end_) return std::nullopt;
    const std::uint32_t type = varint(2);
    const std::uint32_t size = varint(4);
    // Compared with the bytes that are left, before p_ moves, so the pointer never passes end_.
    if (size > static_cast<std::size_t>(end_ - p_)) damaged("record beyond the part");
    Record r{type, p_, size};
    p_ += size;
    return r;
  }

 private:
  // Each byte gives 7 bits, lowest first, and its high bit says that another follows. The type
  // bytes 0x91 0x01 give 0x11 + (1 << 7) = 0x91, kBeginSheetData. Reading stops at max_bytes
  // whatever the last high bit is, so a size has at most 28 bits.
  std::uint32_t varint(int max_bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < max_bytes; ++i) {
      if (p_ == end_) damaged("record header beyond the part");
      const std::uint8_t b = *p_++;
      value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) return value;
    }
    return value;
  }
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Reads the fields of one record, refusing to run past it.
class Fields {
 public:
  explicit Fields(const Record& r) : p_(r.data), end_(r.data + r.size) {}
  const std::uint8_t* take(std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - p_)) damaged("record too short");
    const std::uint8_t* at = p_;
    p_ += n;
    return at;
  }
  std::uint8_t byte() { return *take(1); }
  std::uint16_t word() { return u16(take(2)); }
  std::uint32_t dword() { return u32(take(4)); }
  double number() { return f64(take(8)); }
  // A length-prefixed UTF-16 string; the null marker gives an empty one.
  std::string wide_string() {
    const std::uint32_t chars = dword();
    if (chars == 0xFFFFFFFF) return {};
    // The division keeps the test free of overflow: with 9 bytes left, up to 4 characters pass.
    // The null marker must be tested first, as it would fail here.
    if (chars > static_cast<std::size_t>(end_ - p_) / 2) damaged("string beyond the record");
    std::string out;
    append_utf16le(out, take(std::size_t{chars} * 2), chars);
    return out;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

class XlsbWorkbook : public PackageWorkbook {
 public:
  using PackageWorkbook::PackageWorkbook;

  void read_sheet(std::size_t index, SheetCells& cells) override {
    const std::string part = sheet_part(index, cells);
    Records records(part);
    bool in_data = false;
    std::uint32_t row = 0;
    while (auto r = records.next()) {
      if (r->type == kBeginSheetData) in_data = true;
      if (r->type == kEndSheetData) in_data = false;
      // Records outside the sheet data are dropped before their fields are read, so their layout
      // does not matter.
      if (!in_data) continue;
      Fields f(*r);
      if (r->type == kRowHeader) {
        row = f.dword();
        if (row >= kMaxRows) damaged("row beyond the sheet");
        continue;
      }
      // Cell types run from 1 to kFormulaError, with the rich string apart. Type 1 has no case in
      // value_text, so it passes here but adds no cell.
      if (r->type > kFormulaError && r->type != kCellRichString) continue;
      const std::uint32_t col = f.dword();
      // The style index is the low 24 bits; the top byte holds something else and would spoil the
      // lookup.
      const std::uint32_t style = f.dword() & 0xFFFFFF;
      if (col >= kMaxColumns) damaged("column beyond the sheet");
      if (std::optional<std::string> text = value_text(r->type, style, f)) {
        cells.add(row, col, std::move(*text));
      }
    }
  }

 private:
  // Expects f to stand just after the column and style. A formula's result is laid out like the
  // plain value of its kind, so the two share a case, and the bytes after the value are left
  // unread.
  std::optional<std::string> value_text(std::uint32_t type, std::uint32_t style, Fields& f) const {
    switch (type) {
      case kCellRk: {
        const RkValue v = decode_rk(f.dword());
        if (is_date_style(style))
          return date_text(v.integer ? static_cast<double>(v.i) : v.f, date1904());
        return v.integer ? integer_text(v.i) : float_text(v.f);
      }
      case kCellReal:
      case kFormulaNumber: {
        const double v = f.number();
        return is_date_style(style) ? date_text(v, date1904()) : float_text(v);
      }
      case kCellError:
      case kFormulaError:
        return std::string();
      case kCellBool:
      case kFormulaBool:
        return bool_text(f.byte() != 0);
      case kCellString:
      case kFormulaString:
        return trimmed_text(f.wide_string());
      case kCellRichString:
        f.byte();  // flags of the rich text; the runs after the text are not needed
        return trimmed_text(f.wide_string());
      case kCellShared: {
        const std::uint32_t i = f.dword();
        return shared_string(i);
      }
      default:
        return std::nullopt;
    }
  }
};

std::vector<std::string> read_shared_strings(const ZipPackage& zip, const std::string& name) {
  std::vector<std::string> out;
  std::optional<std::string> part = zip.read(name);
  if (!part) return out;
  Records records(*part);
  while (auto r = records.next()) {
    // Cells refer to these strings by position, so each item must add exactly one entry, even when
    // its text is empty.
    if (r->type != kSharedItem) continue;
    Budget::check_shared_strings(out.size() + 1);
    Fields f(*r);
    f.byte();
    out.push_back(trimmed_text(f.wide_string()));
  }
  return out;
}

std::vector<bool> read_date_styles(const ZipPackage& zip, const std::string& name) {
  std::optional<std::string> part = zip.read(name);
  if (!part) return {};
  NumberFormats formats;
  std::vector<std::uint32_t> style_formats;
  bool in_cell_xfs = false;
  Records records(*part);
  while (auto r = records.next()) {
    Fields f(*r);
    if (r->type == kFormat) {
      const std::uint16_t id = f.word();
      formats.define(id, f.wide_string());
    } else if (r->type == kBeginCellXfs) {
      in_cell_xfs = true;
    } else if (r->type == kEndCellXfs) {
      in_cell_xfs = false;
    } else if (r->type == kXf && in_cell_xfs) {
      f.word();  // the parent style
      style_formats.push_back(f.word());
    }
  }
  return formats.date_styles(style_formats);
}

}  // namespace

std::unique_ptr<Workbook> open_xlsb(Bytes bytes) {
  std::unique_ptr<ZipPackage> zip = ZipPackage::open(bytes);
  if (!zip) return nullptr;
  const std::string main = office_document(*zip).value_or("xl/workbook.bin");
  // The suffix tells this format from xlsx, whose package looks the same but has an XML workbook
  // part.
  if (!ends_with_ci(main, ".bin")) return nullptr;
  std::optional<std::string> part = zip->read(main);
  if (!part) return nullptr;

  const auto rels = read_relationships(*zip, main);
  bool date1904 = false;
  std::vector<std::string> sheets;
  Records records(*part);
  while (auto r = records.next()) {
    Fields f(*r);
    if (r->type == kWorkbookProps) {
      date1904 = f.dword() & 1;
    } else if (r->type == kSheet) {
      f.dword();  // visibility: hidden sheets are read like the others
      f.dword();  // tab id
      auto rel = rels.find(f.wide_string());
      // A sheet without a relationship keeps its place with an empty part name, so the sheets
      // after it keep their index.
      sheets.push_back(rel == rels.end() ? std::string() : rel->second.target);
    }
  }
  std::vector<std::string> shared;
  if (auto name = target_of_type(rels, "sharedStrings")) shared = read_shared_strings(*zip, *name);
  std::vector<bool> date_styles;
  if (auto name = target_of_type(rels, "styles")) date_styles = read_date_styles(*zip, *name);
  // The package is moved into the workbook last, after the shared strings and styles have been
  // read through it.
  return std::make_unique<XlsbWorkbook>(std::move(zip), std::move(sheets), std::move(shared),
                                        std::move(date_styles), date1904);
}

}  // namespace brisvale::sheets
