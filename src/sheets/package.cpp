/*
 * Reads entries of an in-memory zip through libzip, parses XML parts with pugixml, and follows the
 * relationship parts that link one entry to another. The path starts at ZipPackage::open;
 * office_document then reads the package's own relationships to find the main part, whose
 * relationships can be read the same way. Elements and attributes are matched by local name, so
 * lookups do not depend on the prefixes a writer chose. An absent entry gives an empty result,
 * while a damaged or oversized one throws.
 */
#include "sheets/package.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace brisvale::sheets {
namespace {

// Far beyond any part of a workbook within the cell and text limits.
constexpr std::uint64_t kMaxEntryBytes = 256ull << 20;
constexpr std::size_t kMaxTreeBytes = 64u << 20;

// Keeps the trailing slash so a name can be appended directly: xl/workbook.xml gives xl/, and a
// name without a slash gives an empty string.
std::string folder_of(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Joins a relative target onto a folder, resolving "." and ".." segments.
std::string resolve(const std::string& folder, std::string_view target) {
  std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                : folder + std::string(target);
  std::vector<std::string> segments;
  std::size_t start = 0;
  // With folder xl/worksheets/ and target ../tables/t.xml, the two dots drop worksheets and the
  // result is xl/tables/t.xml. At the root there is nothing left to drop, so further dots are
  // ignored.
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(std::move(segment));
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out.push_back('/');
    out += s;
  }
  return out;
}

}  // namespace

bool ends_with_ci(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char first.
    const auto c = static_cast<unsigned char>(name[name.size() - suffix.size() + i]);
    if (std::tolower(c) != suffix[i]) return false;
  }
  return true;
}

std::unique_ptr<ZipPackage> ZipPackage::open(Bytes bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer; it is not copied either, so the bytes must outlive
  // the package.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return nullptr;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A successful open hands the source to the archive, but after a failure it still belongs to
    // this function.
    zip_source_free(source);
    return nullptr;
  }
  return std::unique_ptr<ZipPackage>(new ZipPackage(archive));
}

bool ZipPackage::contains(const std::string& name) const {
  return zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::optional<std::string> ZipPackage::read(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  std::uint64_t declared = 0;
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE)) {
    declared = stat.size;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
      zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0), zip_fclose);
  if (!file) throw std::runtime_error("cannot open " + name);
  std::string out;
  // The declared size is only a hint for reserving, capped at 64 MB so that a wrong header cannot
  // force a huge allocation. Without a valid size it stays 0 and the string simply grows.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared, 64u << 20)));
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
    if (n < 0) throw std::runtime_error("damaged entry " + name);
    if (n == 0) break;
    // Counts the bytes really unpacked, and does so before appending, so the result never exceeds
    // the cap whatever size the header declares.
    if (out.size() + static_cast<std::uint64_t>(n) > kMaxEntryBytes) {
      throw TooLarge("Too large to read (a part unpacks to more than 256 MB)");
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

void parse_xml(std::string& text, pugi::xml_document& doc) {
  // A tree costs several times its text; the parts read this way are small in any real file.
  if (text.size() > kMaxTreeBytes) throw std::runtime_error("XML part too large for a tree");
  // The single-whitespace option keeps a text made only of spaces when it is its element's sole
  // content; whitespace between elements is still dropped.
  const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata_single) &
                           ~static_cast<unsigned>(pugi::parse_doctype);
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(text.data(), text.size(), options, pugi::encoding_auto);
  if (!result) throw std::runtime_error(std::string("bad XML: ") + result.description());
}

std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns a null node when none matches. pugixml accepts calls
// on null nodes, so lookups can be chained without a check at each step.
pugi::xml_node child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && local_name(c) == local) return c;
  }
  return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    const auto colon = name.find(':');
    if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == local) return a;
  }
  return {};
}

std::map<std::string, Relationship> read_relationships(const ZipPackage& zip,
                                                       const std::string& part) {
  std::map<std::string, Relationship> out;
  const std::string folder = folder_of(part);
  // For xl/workbook.xml this gives xl/_rels/workbook.xml.rels; for the empty part name, which
  // stands for the package itself, it gives _rels/.rels.
  const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  // Must stay declared before the document: the tree points into this text, and locals are
  // destroyed in reverse order.
  std::optional<std::string> text = zip.read(name);
  if (!text) return out;
  pugi::xml_document doc;
  parse_xml(*text, doc);
  for (pugi::xml_node rel : child(doc, "Relationships").children()) {
    if (local_name(rel) != "Relationship") continue;
    // An external target lies outside the package, so it must not be resolved to an entry name.
    if (std::string_view(attribute(rel, "TargetMode").value()) == "External") continue;
    std::string_view type = attribute(rel, "Type").value();
    const auto slash = type.rfind('/');
    if (slash != std::string_view::npos) type.remove_prefix(slash + 1);
    // A repeated id replaces the earlier relationship.
    out[attribute(rel, "Id").value()] =
        Relationship{std::string(type), resolve(folder, attribute(rel, "Target").value())};
  }
  return out;
}

std::optional<std::string> office_document(const ZipPackage& zip) {
  return target_of_type(read_relationships(zip, ""), "officeDocument");
}

std::optional<std::string> target_of_type(const std::map<std::string, Relationship>& rels,
                                          std::string_view type) {
  // The map is sorted by id as text, so the first match is not necessarily the first in the XML:
  // rId10 comes before rId2.
  for (const auto& [id, rel] : rels) {
    if (rel.type == type) return rel.target;
  }
  return std::nullopt;
}

}  // namespace brisvale::sheets
