#include "sheets/xml_tokens.h"

#include <charconv>
#include <stdexcept>

#include "sheets/text.h"

namespace brisvale::sheets {
namespace {

[[noreturn]] void malformed(const char* what) { throw std::runtime_error(what); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view local(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  std::string le(bytes.substr(2, (bytes.size() - 2) & ~std::size_t{1}));
  if (big_endian) {
    for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  }
  std::string out;
  append_utf16le(out, reinterpret_cast<const std::uint8_t*>(le.data()), le.size() / 2);
  return out;
}

// XML's end-of-line handling, done before any parsing as an XML processor must: CR LF and a
// lone CR become LF. A CR written as a character reference (&#13;) is not touched.
std::string normalize_line_ends(std::string xml) {
  std::size_t in = xml.find('\r');
  if (in == std::string::npos) return xml;
  std::size_t out = in;
  for (; in < xml.size(); ++in) {
    if (xml[in] != '\r') {
      xml[out++] = xml[in];
      continue;
    }
    xml[out++] = '\n';
    if (in + 1 < xml.size() && xml[in + 1] == '\n') ++in;
  }
  xml.resize(out);
  return xml;
}

}  // namespace

std::string as_utf8(std::string xml) {
  if (xml.size() >= 2 && xml[0] == '\xFF' && xml[1] == '\xFE') {
    return normalize_line_ends(utf16_to_utf8(xml, false));
  }
  if (xml.size() >= 2 && xml[0] == '\xFE' && xml[1] == '\xFF') {
    return normalize_line_ends(utf16_to_utf8(xml, true));
  }
  if (xml.starts_with("\xEF\xBB\xBF")) xml.erase(0, 3);
  return normalize_line_ends(std::move(xml));
}

XmlTokens::XmlTokens(std::string_view text) : text_(text) {}

XmlTokens::Token XmlTokens::next() {
  const std::string_view s = text_;
  for (;;) {
    Token token;
    if (pos_ >= s.size()) return token;
    if (s[pos_] != '<') {
      const std::size_t lt = std::min(s.find('<', pos_), s.size());
      token.kind = Kind::kText;
      token.text = s.substr(pos_, lt - pos_);
      pos_ = lt;
      return token;
    }
    const std::string_view rest = s.substr(pos_);
    if (rest.starts_with("<!--")) {
      const auto end = s.find("-->", pos_ + 4);
      if (end == std::string_view::npos) malformed("comment left open");
      pos_ = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const auto end = s.find("]]>", pos_ + 9);
      if (end == std::string_view::npos) malformed("CDATA left open");
      token.kind = Kind::kText;
      token.cdata = true;
      token.text = s.substr(pos_ + 9, end - pos_ - 9);
      pos_ = end + 3;
      return token;
    }
    if (rest.starts_with("<?")) {
      const auto end = s.find("?>", pos_ + 2);
      if (end == std::string_view::npos) malformed("processing instruction left open");
      pos_ = end + 2;
      continue;
    }
    if (rest.starts_with("<!")) {
      // A document type declaration, possibly with an internal subset in brackets.
      std::size_t i = pos_ + 2;
      int brackets = 0;
      char quote = 0;
      for (; i < s.size(); ++i) {
        const char c = s[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      if (i >= s.size()) malformed("declaration left open");
      pos_ = i + 1;
      continue;
    }

    const bool end_tag = rest.size() > 1 && rest[1] == '/';
    std::size_t i = pos_ + (end_tag ? 2 : 1);
    const std::size_t name_start = i;
    while (i < s.size() && !is_space(s[i]) && s[i] != '>' && s[i] != '/') ++i;
    token.name = local(s.substr(name_start, i - name_start));
    if (token.name.empty()) malformed("tag without a name");
    const std::size_t attributes_start = i;
    // The tag ends at the first '>' outside a quoted value; values are skipped whole.
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '>') break;
      if (c == '"' || c == '\'') {
        i = s.find(c, i + 1);
        if (i == std::string_view::npos) malformed("attribute left open");
      }
    }
    if (i >= s.size()) malformed("tag left open");
    std::size_t attributes_end = i;
    if (!end_tag && attributes_end > attributes_start && s[attributes_end - 1] == '/') {
      token.self_closing = true;
      --attributes_end;
    }
    token.kind = end_tag ? Kind::kEnd : Kind::kStart;
    token.attributes = s.substr(attributes_start, attributes_end - attributes_start);
    pos_ = i + 1;
    return token;
  }
}

void XmlTokens::for_each_attribute(
    std::string_view attributes,
    const std::function<void(std::string_view name, std::string_view value)>& visit) {
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    const std::size_t name_start = i;
    while (i < attributes.size() && attributes[i] != '=' && !is_space(attributes[i])) ++i;
    const std::string_view name = attributes.substr(name_start, i - name_start);
    while (i < attributes.size() && (is_space(attributes[i]) || attributes[i] == '=')) ++i;
    if (i >= attributes.size()) break;
    const char quote = attributes[i];
    if (quote != '"' && quote != '\'') break;
    const std::size_t end = attributes.find(quote, i + 1);
    if (end == std::string_view::npos) break;
    visit(name, attributes.substr(i + 1, end - i - 1));
    i = end + 1;
  }
}

std::optional<std::string_view> XmlTokens::attribute(std::string_view attributes,
                                                     std::string_view wanted) {
  const bool qualified = wanted.find(':') != std::string_view::npos;
  std::optional<std::string_view> found;
  for_each_attribute(attributes, [&](std::string_view name, std::string_view value) {
    if (!found && (qualified ? name : local(name)) == wanted) found = value;
  });
  return found;
}

void append_xml_text(std::string& out, std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp + 1);
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : raw.substr(amp + 1, semi - amp - 1);
    char32_t code = 0;
    bool known = true;
    if (name == "amp") {
      code = '&';
    } else if (name == "lt") {
      code = '<';
    } else if (name == "gt") {
      code = '>';
    } else if (name == "quot") {
      code = '"';
    } else if (name == "apos") {
      code = '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t value = 0;
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
      known = ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
              value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
      code = value;
    } else {
      known = false;
    }
    if (known) {
      append_utf8(out, code);
      i = semi + 1;
    } else {
      out.push_back('&');
      i = amp + 1;
    }
  }
  out.append(raw.substr(i));
}

}  // namespace brisvale::sheets
