#pragma once

#include <zip.h>

#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/workbook.h"

// The zip packages behind xlsx, xlsb and ods: entries read from memory with a cap on what
// they unpack to, their XML parsed without any entity expansion, and the relationship parts
// that tie an Office Open XML package together.
namespace brisvale::sheets {

class ZipPackage {
 public:
  // Null when the bytes are no zip archive.
  static std::unique_ptr<ZipPackage> open(Bytes bytes);

  bool contains(const std::string& name) const;
  // The entry's content, or nullopt when there is none. Throws on a damaged entry, and
  // TooLarge when it unpacks beyond the cap (a zip bomb is not read to its end).
  std::optional<std::string> read(const std::string& name) const;

 private:
  struct Closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
  };
  explicit ZipPackage(zip_t* archive) : archive_(archive) {}
  std::unique_ptr<zip_t, Closer> archive_;
};

// Parses a small XML part (relationships, workbook, styles) in place into a tree; the text
// must outlive the document. Only the five predefined entities and character references are
// expanded; a DTD is skipped, never applied.
void parse_xml(std::string& text, pugi::xml_document& doc);

// The element name without its namespace prefix: writers differ in the prefixes they use.
std::string_view local_name(const pugi::xml_node& node);
pugi::xml_node child(const pugi::xml_node& node, std::string_view local);
// An attribute by local name (any prefix).
pugi::xml_attribute attribute(const pugi::xml_node& node, std::string_view local);

// Whether a part name ends with a suffix (given in lower case), ignoring case.
bool ends_with_ci(std::string_view name, std::string_view suffix);

// Relationships of one part, by id, with targets resolved to entry names.
struct Relationship {
  std::string type;  // the type URI's last segment: "worksheet", "sharedStrings", ...
  std::string target;
};
std::map<std::string, Relationship> read_relationships(const ZipPackage& zip,
                                                       const std::string& part);
// The package's main part (the workbook), from the package relationships.
std::optional<std::string> office_document(const ZipPackage& zip);
// The first relationship of a type, if any.
std::optional<std::string> target_of_type(const std::map<std::string, Relationship>& rels,
                                          std::string_view type);

// What an xlsx and an xlsb workbook hold once their workbook part is read: the package, the
// sheet parts in order, the shared strings and which cell styles show dates.
class PackageWorkbook : public Workbook {
 public:
  PackageWorkbook(std::unique_ptr<ZipPackage> zip, std::vector<std::string> sheets,
                  std::vector<std::string> shared, std::vector<bool> date_styles, bool date1904)
      : zip_(std::move(zip)),
        sheets_(std::move(sheets)),
        shared_(std::move(shared)),
        date_styles_(std::move(date_styles)),
        date1904_(date1904) {}

  std::size_t sheet_count() const override { return sheets_.size(); }

 protected:
  // The sheet's part, counted against the call's budget; throws when the package lacks it.
  std::string sheet_part(std::size_t index, SheetCells& cells) const {
    std::optional<std::string> part = zip_->read(sheets_[index]);
    if (!part) throw std::runtime_error("missing sheet part");
    cells.scanning(part->size());
    return std::move(*part);
  }
  std::optional<std::string> shared_string(std::uint64_t index) const {
    if (index >= shared_.size()) return std::nullopt;
    return shared_[index];
  }
  bool is_date_style(std::uint32_t style) const {
    return style < date_styles_.size() && date_styles_[style];
  }
  bool date1904() const { return date1904_; }

 private:
  std::unique_ptr<ZipPackage> zip_;
  std::vector<std::string> sheets_;
  std::vector<std::string> shared_;
  std::vector<bool> date_styles_;
  bool date1904_;
};

}  // namespace brisvale::sheets
