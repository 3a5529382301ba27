#pragma once

#include <optional>
#include <string>
#include <string_view>

// A pull reader over XML text for the one part that can be large (an xlsx worksheet): tags
// and text in document order, without building a tree. Like the tree parser used for the
// other parts, it expands only the predefined entities and character references; a DTD is
// skipped, never applied.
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

  // UTF-8 text; a UTF-16 document is converted first.
  explicit XmlTokens(std::string text);

  // The next token; throws on text that is no XML (a tag or comment left open).
  Token next();

  // The raw value of an attribute by local name, from a start tag's attribute text.
  static std::optional<std::string_view> attribute(std::string_view attributes,
                                                   std::string_view local);

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Appends XML text with its entity and character references expanded; an unknown entity
// stays as written.
void append_xml_text(std::string& out, std::string_view raw);

}  // namespace brisvale::sheets
