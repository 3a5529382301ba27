// Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of a compound file.
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sheets/binary.h"
#include "sheets/cell_text.h"
#include "sheets/number_formats.h"
#include "sheets/text.h"
#include "sheets/workbook.h"

namespace brisvale::sheets {
namespace {

// Opens an Excel 97-2003 file in two layers: CompoundFile rebuilds the "Workbook" stream from
// scattered sectors, and XlsWorkbook reads that stream as typed, length-prefixed records. Its
// constructor goes through the workbook globals first, collecting sheet offsets, shared strings,
// date styles and the date system, because cell records depend on them. read_sheet then jumps to
// one sheet's offset and turns its cell records into text. Structural damage throws through
// damaged(), while open_xls returns null for a file that is not of this kind.
[[noreturn]] void damaged(const char* what) { throw std::runtime_error(what); }

// ---- Compound file -------------------------------------------------------------------

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFirstSpecial = 0xFFFFFFFA;  // end of chain, free and the like

// The constructor loads the FAT, where the entry for a sector holds the number of the next one,
// and the directory of 128-byte entries. Small streams live in 64-byte mini sectors, inside a
// stream of their own and with a second table of the same form.
class CompoundFile {
 public:
  explicit CompoundFile(Bytes file) : file_(file) {
    if (file.size() < 512 || std::memcmp(file.data(), kSignature, 8) != 0)
      damaged("not a compound file");
    const std::uint16_t shift = u16(&file[0x1E]);
    const std::uint16_t mini_shift = u16(&file[0x20]);
    // Checked before the shift below, so a sector is 512 or 4096 bytes. The mini shift must be 6
    // because mini_chain has 64 built in.
    if ((shift != 9 && shift != 12) || mini_shift != 6) damaged("bad sector size");
    sector_size_ = std::size_t{1} << shift;
    // Sector 0 starts one sector size in; a partial sector at the end is not readable.
    sector_count_ = file.size() >= sector_size_ ? file.size() / sector_size_ - 1 : 0;
    mini_cutoff_ = u32(&file[0x38]);

    // The FAT's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fat_sectors;
    const std::uint32_t fat_count = u32(&file[0x2C]);
    for (std::size_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) {
      fat_sectors.push_back(u32(&file[0x4C + 4 * i]));
    }
    std::uint32_t difat = u32(&file[0x44]);
    // A DIFAT sector lists FAT sectors, 127 of them when sectors have 512 bytes, and its last 4
    // bytes name the next DIFAT sector. The step count stops a chain that loops.
    for (std::size_t steps = 0; difat < kFirstSpecial && fat_sectors.size() < fat_count; ++steps) {
      if (steps > sector_count_) damaged("DIFAT loop");
      const std::uint8_t* s = sector(difat);
      const std::size_t per = sector_size_ / 4 - 1;
      for (std::size_t i = 0; i < per && fat_sectors.size() < fat_count; ++i) {
        fat_sectors.push_back(u32(s + 4 * i));
      }
      difat = u32(s + 4 * per);
    }
    fat_.reserve(fat_sectors.size() * sector_size_ / 4);
    // Entry n of fat_ describes sector n, so the FAT sectors must be appended in the order listed.
    // With 512-byte sectors each adds 128 entries, and sector 130 is entry 2 of the second one.
    for (std::uint32_t fs : fat_sectors) {
      const std::uint8_t* s = sector(fs);
      for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32(s + 4 * i));
    }

    directory_ = fat_chain(u32(&file[0x30]));
    if (directory_.size() < 128) damaged("no directory");
    const std::uint8_t* root = directory_.data();
    if (root[0x42] != 5) damaged("no root entry");
    mini_stream_start_ = u32(root + 0x74);
    mini_fat_start_ = u32(&file[0x3C]);
  }

  // The content of the stream whose name matches case-insensitively, if there is one.
  std::optional<std::vector<std::uint8_t>> stream(std::string_view name) {
    for (std::size_t off = 0; off + 128 <= directory_.size(); off += 128) {
      const std::uint8_t* entry = directory_.data() + off;
      if (entry[0x42] != 2) continue;
      // The stored length is in bytes and counts the closing null: "Workbook" has 18, so 9 units
      // against 8 characters in name. The cap of 64 keeps the comparison inside the name field.
      const std::size_t name_units = std::min<std::size_t>(u16(entry + 0x40), 64) / 2;
      if (name_units != name.size() + 1) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) {
        const std::uint16_t unit = u16(entry + 2 * i);
        same =
            unit < 128 && std::tolower(unit) == std::tolower(static_cast<unsigned char>(name[i]));
      }
      if (!same) continue;
      const std::uint64_t size = u32(entry + 0x78);  // the high half is unused below 4 GB
      std::vector<std::uint8_t> data;
      // The same start number means a mini sector below the cutoff and a full sector from the
      // cutoff on, so the size has to pick the table.
      if (size < mini_cutoff_) {
        data = mini_chain(u32(entry + 0x74));
      } else {
        data = fat_chain(u32(entry + 0x74));
      }
      // Chains come in whole sectors: a size of 5000 takes ten sectors of 512, and the last 120 of
      // the 5120 bytes are cut off.
      if (data.size() < size) damaged("stream shorter than its size");
      data.resize(static_cast<std::size_t>(size));
      return data;
    }
    return std::nullopt;
  }

 private:
  // With 512-byte sectors, sector 3 starts at 2048. The check covers the full sector, so callers
  // may read sector_size_ bytes from the result.
  const std::uint8_t* sector(std::uint32_t n) const {
    if (n >= sector_count_) damaged("sector beyond the file");
    return file_.data() + (std::size_t{n} + 1) * sector_size_;
  }

  // Follows a chain of sectors through a table; a chain that leaves the table, or is longer
  // than the sectors there are (so it loops), is damage.
  template <class SectorAt>
  std::vector<std::uint8_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                  std::size_t size, std::size_t sectors, SectorAt sector_at) const {
    std::vector<std::uint8_t> out;
    std::uint32_t n = start;
    // A chain may use as many steps as there are sectors, and one more throws. Only kEndOfChain
    // ends it normally; the other special numbers lie past the table and throw.
    for (std::size_t steps = 0; n != kEndOfChain; ++steps) {
      if (n >= table.size() || steps >= sectors) damaged("broken sector chain");
      const std::uint8_t* s = sector_at(n);
      out.insert(out.end(), s, s + size);
      n = table[n];
    }
    return out;
  }

  std::vector<std::uint8_t> fat_chain(std::uint32_t start) const {
    return chain(fat_, start, sector_size_, sector_count_,
                 [&](std::uint32_t n) { return sector(n); });
  }

  std::vector<std::uint8_t> mini_chain(std::uint32_t start) {
    // Loaded for the first small stream only. The flag is set last, so a throw on the way leaves
    // the tables marked as not loaded.
    if (!mini_loaded_) {
      mini_stream_ = fat_chain(mini_stream_start_);
      const std::vector<std::uint8_t> raw = fat_chain(mini_fat_start_);
      for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) mini_fat_.push_back(u32(&raw[i]));
      mini_loaded_ = true;
    }
    return chain(mini_fat_, start, 64, mini_stream_.size() / 64,
                 [&](std::uint32_t n) -> const std::uint8_t* {
                   if ((std::size_t{n} + 1) * 64 > mini_stream_.size())
                     damaged("mini sector beyond the stream");
                   return mini_stream_.data() + std::size_t{n} * 64;
                 });
  }

  Bytes file_;
  std::size_t sector_size_ = 512;
  std::size_t sector_count_ = 0;
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint8_t> directory_;
  std::uint32_t mini_stream_start_ = kEndOfChain;
  std::uint32_t mini_fat_start_ = kEndOfChain;
  bool mini_loaded_ = false;
  std::vector<std::uint8_t> mini_stream_;
  std::vector<std::uint32_t> mini_fat_;
};

// ---- BIFF8 records -------------------------------------------------------------------

enum : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

struct Record {
  std::uint16_t type = 0;
  Bytes data;
  std::size_t next = 0;  // offset of the following record
};

// A record is a 16-bit type, a 16-bit length and the data: 10 data bytes at offset 100 give next =
// 114. Returns nullopt at the end and also when the record would run past it, so the caller
// decides whether that is damage.
std::optional<Record> record_at(Bytes stream, std::size_t pos) {
  if (pos + 4 > stream.size()) return std::nullopt;
  const std::size_t len = u16(&stream[pos + 2]);
  if (pos + 4 + len > stream.size()) return std::nullopt;
  return Record{u16(&stream[pos]), stream.subspan(pos + 4, len), pos + 4 + len};
}

// A record's data together with the CONTINUE records after it. Reads run across the seams;
// the characters of a string that cross one restart with a fresh flags byte.
class Continued {
 public:
  Continued(Bytes stream, const Record& first) {
    segments_.push_back(first.data);
    next_ = first.next;
    while (auto r = record_at(stream, next_)) {
      if (r->type != kContinue) break;
      segments_.push_back(r->data);
      next_ = r->next;
    }
  }
  std::size_t next() const { return next_; }
  bool at_end() {
    settle();
    return segment_ >= segments_.size();
  }

  std::uint8_t byte() {
    settle();
    if (segment_ >= segments_.size()) damaged("record too short");
    return segments_[segment_][pos_++];
  }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::uint32_t dword() { return word() | (static_cast<std::uint32_t>(word()) << 16); }
  void skip(std::uint64_t n) {
    while (n > 0) {
      settle();
      if (segment_ >= segments_.size()) damaged("record too short");
      const std::size_t take = std::min<std::uint64_t>(n, segments_[segment_].size() - pos_);
      pos_ += take;
      n -= take;
    }
  }

  // A BIFF8 string after its length: flags, optional run and extension counts, characters,
  // then the runs and extension data, which are skipped.
  std::string string(std::size_t chars) {
    const std::uint8_t flags = byte();
    bool wide = flags & 0x01;
    const std::uint16_t runs = (flags & 0x08) ? word() : 0;
    const std::uint32_t ext = (flags & 0x04) ? dword() : 0;
    std::string out;
    while (chars > 0) {
      // settle() is not used here, because crossing a seam among the characters must also read the
      // new flags byte. A string can change between one-byte and two-byte characters there.
      if (pos_ >= segments_[segment_].size()) {
        ++segment_;
        pos_ = 0;
        if (segment_ >= segments_.size()) damaged("string too short");
        wide = byte() & 0x01;
        continue;
      }
      const Bytes seg = segments_[segment_];
      const std::size_t unit = wide ? 2 : 1;
      // Takes whole characters only. With 7 bytes left and wide characters, fit is 3; the odd byte
      // then gives fit 0 on the next pass, which throws.
      const std::size_t fit = std::min(chars, (seg.size() - pos_) / unit);
      if (fit == 0) damaged("split character");
      if (wide) {
        append_utf16le(out, seg.data() + pos_, fit);
      } else {
        for (std::size_t i = 0; i < fit; ++i) append_utf8(out, seg[pos_ + i]);
      }
      pos_ += fit * unit;
      chars -= fit;
    }
    // Each run takes 4 bytes. In the shared string table the next string starts right after them,
    // so without this skip its length would be read from the wrong place.
    skip(std::uint64_t{runs} * 4 + ext);
    return out;
  }

 private:
  void settle() {
    while (segment_ < segments_.size() && pos_ >= segments_[segment_].size()) {
      ++segment_;
      pos_ = 0;
    }
  }
  std::vector<Bytes> segments_;
  std::size_t segment_ = 0;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

// A string inside one record: a 16-bit length, flags and characters.
std::string record_string(Bytes stream, const Record& record, std::size_t offset) {
  Continued reader(stream, record);
  reader.skip(offset);
  const std::uint16_t chars = reader.word();
  return reader.string(chars);
}

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(std::vector<std::uint8_t> stream) : stream_(std::move(stream)) {
    const Bytes s(stream_);
    auto bof = record_at(s, 0);
    if (!bof || bof->type != kBof || bof->data.size() < 4 || u16(&bof->data[0]) != 0x0600 ||
        u16(&bof->data[2]) != 0x0005) {
      damaged("not BIFF8 workbook globals");
    }
    NumberFormats formats;
    std::vector<std::uint32_t> xf_formats;
    std::size_t pos = bof->next;
    while (auto r = record_at(s, pos)) {
      pos = r->next;
      const Bytes d = r->data;
      switch (r->type) {
        case kEof:
          // The break leaves just the switch, so the loop is ended by moving pos to the end, where
          // record_at gives nullopt. Records of the sheets may follow and are not globals.
          pos = s.size();
          break;
        case kFilePass:
          damaged("encrypted workbook");
        case kDateMode:
          if (d.size() >= 2) date1904_ = u16(d.data()) == 1;
          break;
        case kBoundSheet:
          if (d.size() >= 6) sheets_.push_back({u32(d.data()), d[5]});
          break;
        case kXf:
          // The position in this list is the XF index that cell records carry; the value kept is
          // the number format id.
          if (d.size() >= 4) xf_formats.push_back(u16(d.data() + 2));
          break;
        case kFormat:
          if (d.size() >= 5) formats.define(u16(d.data()), record_string(s, *r, 2));
          break;
        case kSst: {
          Continued reader(s, *r);
          reader.skip(4);
          const std::uint32_t unique = reader.dword();
          // The count comes from the file, so the reservation is capped. A string takes at least 3
          // bytes, 2 for its length and 1 for its flags, so the stream cannot hold more than a
          // third of its size.
          shared_.reserve(std::min<std::size_t>(unique, s.size() / 3));
          for (std::uint32_t i = 0; i < unique && !reader.at_end(); ++i) {
            Budget::check_shared_strings(shared_.size() + 1);
            const std::uint16_t chars = reader.word();
            shared_.push_back(trimmed_text(reader.string(chars)));
          }
          pos = reader.next();
          break;
        }
        default:
          break;
      }
    }
    // Done after the loop, when all formats and XF records are known, so their order in the stream
    // does not matter.
    date_styles_ = formats.date_styles(xf_formats);
  }

  std::size_t sheet_count() const override { return sheets_.size(); }

  void read_sheet(std::size_t index, SheetCells& cells) override {
    // A chart sheet's records hold the chart's cached series, not cells of a grid; it (and a
    // code module, which has no records here) is an empty sheet.
    if (sheets_[index].type == kChartSheet || sheets_[index].type == kCodeModule) return;
    const Bytes s(stream_);
    auto bof = record_at(s, sheets_[index].offset);
    if (!bof || bof->type != kBof) damaged("sheet does not start with BOF");
    if (bof->data.size() >= 4 && u16(&bof->data[2]) == 0x0020) return;  // a chart's substream
    int depth = 1;  // charts embedded in a sheet are substreams of their own
    // The cell of the latest formula with a text result. It stays set across other records until a
    // STRING record uses it or another formula clears it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_string;
    std::size_t pos = bof->next;
    while (depth > 0) {
      auto r = record_at(s, pos);
      if (!r) damaged("sheet ends early");
      cells.scanning(r->next - pos);
      pos = r->next;
      if (r->type == kBof) {
        ++depth;
        continue;
      }
      if (r->type == kEof) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      const Bytes d = r->data;
      if (r->type == kString) {
        if (pending_string) {
          cells.add(pending_string->first, pending_string->second,
                    trimmed_text(record_string(s, *r, 0)));
        }
        pending_string.reset();
        continue;
      }
      // The cell records below begin with 6 bytes: row, column and XF index. The check also keeps
      // d.size() - 2 in the kMulRk loop from wrapping.
      if (d.size() < 6) continue;
      const std::uint32_t row = u16(d.data());
      const std::uint32_t col = u16(d.data() + 2);
      const std::uint16_t xf = u16(d.data() + 4);
      switch (r->type) {
        case kNumber:
          if (d.size() >= 14) cells.add(row, col, number_text(xf, f64(d.data() + 6)));
          break;
        case kRk:
          if (d.size() >= 10) cells.add(row, col, rk_text(xf, u32(d.data() + 6)));
          break;
        case kMulRk:
          // Pairs of XF index and RK value, 6 bytes each, start at offset 4, and the record's last
          // 2 bytes are not part of a pair. With 24 bytes the offsets are 4, 10 and 16, so three
          // cells in neighbouring columns.
          for (std::size_t off = 4, c = col; off + 6 <= d.size() - 2; off += 6, ++c) {
            cells.add(row, static_cast<std::uint32_t>(c), rk_text(u16(&d[off]), u32(&d[off + 2])));
          }
          break;
        case kLabelSst:
          if (d.size() >= 10) {
            const std::uint32_t i = u32(d.data() + 6);
            if (i < shared_.size()) cells.add(row, col, shared_[i]);
          }
          break;
        case kLabel:
        case kRString:
          cells.add(row, col, trimmed_text(record_string(s, *r, 6)));
          break;
        case kBoolErr:
          if (d.size() >= 8) cells.add(row, col, d[7] ? std::string() : bool_text(d[6] != 0));
          break;
        case kFormula:
          if (d.size() >= 14) {
            pending_string.reset();
            const std::uint8_t* v = d.data() + 6;
            // A result that is not a number has 0xFFFF in its top two bytes, and its first byte
            // gives the kind. As a double that pattern is a NaN, so no finite number is taken for
            // it.
            if (u16(v + 6) != 0xFFFF) {
              cells.add(row, col, number_text(xf, f64(v)));
            } else if (v[0] == 0) {
              pending_string.emplace(row, col);  // the text follows in a STRING record
            } else if (v[0] == 1) {
              cells.add(row, col, bool_text(v[2] != 0));
            } else if (v[0] == 2 || v[0] == 3) {
              cells.add(row, col, std::string());  // an error, or an empty text
            }
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  // An XF index past the list counts as not a date.
  bool is_date(std::uint16_t xf) const { return xf < date_styles_.size() && date_styles_[xf]; }

  std::string number_text(std::uint16_t xf, double v) const {
    return is_date(xf) ? date_text(v, date1904_) : float_text(v);
  }

  std::string rk_text(std::uint16_t xf, std::uint32_t rk) const {
    const RkValue v = decode_rk(rk);
    // Dates are computed from a double, so an integer value is widened first; outside dates it
    // stays an integer and gets integer_text.
    if (is_date(xf)) return date_text(v.integer ? static_cast<double>(v.i) : v.f, date1904_);
    return v.integer ? integer_text(v.i) : float_text(v.f);
  }

  std::vector<std::uint8_t> stream_;
  struct SheetEntry {
    std::uint32_t offset;  // in the stream, of the sheet's BOF record
    std::uint8_t type;     // worksheet or dialog 0, macro sheet 1, chart 2, code module 6
  };
  static constexpr std::uint8_t kChartSheet = 2, kCodeModule = 6;
  std::vector<SheetEntry> sheets_;
  std::vector<std::string> shared_;
  std::vector<bool> date_styles_;
  bool date1904_ = false;
};

}  // namespace

// Null means the signature or the "Workbook" stream is absent, as in other kinds of compound file.
// Once the signature matches, damage throws instead.
std::unique_ptr<Workbook> open_xls(Bytes bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return nullptr;
  CompoundFile file(bytes);
  std::optional<std::vector<std::uint8_t>> stream = file.stream("Workbook");
  if (!stream) return nullptr;
  return std::make_unique<XlsWorkbook>(std::move(*stream));
}

}  // namespace brisvale::sheets
