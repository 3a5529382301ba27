#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A pull reader over XML text for the parts that grow with the data (worksheets, shared
// strings, ods content): tags and text in document order, without building a tree. Like the
// tree parser used for the small parts, it expands only the predefined entities and
// character references; a DTD is skipped, never applied.
namespace brisvale::sheets {

class XmlTokens {
 public:
  enum class Kind { kStart, kEnd, kText, kDone };
  struct Token {
    Kind kind = Kind::kDone;
    std::string_view name;        // local name (without prefix) of a tag
    bool self_closing = false;    // <tag/>: no end token follows
    std::string_view attributes;  // the raw attribute text of a start tag
    std::string_view text;        // raw text (entities not expanded) or CDATA content
    bool cdata = false;
  };

  // Reads UTF-8 text (see as_utf8), which must outlive the reader.
  explicit XmlTokens(std::string_view text);

  // The next token; throws on text that is no XML (a tag or comment left open).
  Token next();
  // Where the next token starts.
  std::size_t offset() const { return pos_; }

  // The raw value of an attribute from a start tag's attribute text: by local name, or by
  // qualified name when `name` has a prefix.
  static std::optional<std::string_view> attribute(std::string_view attributes,
                                                   std::string_view name);
  // Every attribute of a start tag, by qualified name, with its raw value.
  static void for_each_attribute(
      std::string_view attributes,
      const std::function<void(std::string_view name, std::string_view value)>& visit);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The document as UTF-8 without a byte order mark (a UTF-16 document is converted), its line
// ends normalised to LF as XML requires.
std::string as_utf8(std::string xml);

// Appends XML text with its entity and character references expanded; an unknown entity
// stays as written.
void append_xml_text(std::string& out, std::string_view raw);

}  // namespace brisvale::sheets
