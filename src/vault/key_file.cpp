#include "vault/key_file.h"

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <regex>
#include <vector>

#include "core/command_error.h"
#include "core/json.h"
#include "core/file_io.h"

namespace brisvale::vault {
namespace {

// Where each object key sits in the text, to point at the fault the way a reader of the
// file needs it: nlohmann reports positions only for syntax errors.
struct KeySpot {
  std::size_t object;  // which object (numbered by opening brace) holds the key
  std::string key;
  std::size_t offset;
};
struct Layout {
  std::vector<KeySpot> keys;
  std::vector<std::size_t> object_end;                    // offset of each object's closing brace
  std::vector<std::optional<std::size_t>> object_of_key;  // object opened as a key's value
};

// Only called on text that nlohmann has already accepted as JSON.
Layout scan_layout(std::string_view text) {
  Layout out;
  constexpr std::size_t kArray = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> stack;
  std::optional<std::size_t> pending_key;  // index into keys whose value comes next
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      std::size_t k = j + 1;
      while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      if (k < text.size() && text[k] == ':' && !stack.empty() && stack.back() != kArray) {
        const std::string raw(text.substr(i, j - i + 1));
        out.keys.push_back({stack.back(), Json::parse(raw).get<std::string>(), i});
        out.object_of_key.emplace_back();
        pending_key = out.keys.size() - 1;
      } else {
        pending_key.reset();
      }
      i = j;
    } else if (c == '{') {
      if (pending_key) out.object_of_key[*pending_key] = out.object_end.size();
      stack.push_back(out.object_end.size());
      out.object_end.push_back(0);
      pending_key.reset();
    } else if (c == '[') {
      stack.push_back(kArray);
      pending_key.reset();
    } else if (c == '}' || c == ']') {
      if (c == '}') out.object_end[stack.back()] = i;
      stack.pop_back();
    } else if (c == ',') {
      pending_key.reset();
    }
  }
  return out;
}

std::string at(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string describe(const Json& v) {
  if (v.is_string()) return "string " + v.dump();
  if (v.is_boolean()) return "boolean `" + v.dump() + "`";
  if (v.is_number_float()) return "floating point `" + v.dump() + "`";
  if (v.is_number()) return "integer `" + v.dump() + "`";
  if (v.is_null()) return "null";
  if (v.is_array()) return "sequence";
  return "map";
}

class MetaReader {
 public:
  explicit MetaReader(std::string_view text) : text_(text), layout_(scan_layout(text)) {}

  Meta read(const Json& root) {
    if (!root.is_object()) fail("invalid type: " + describe(root) + ", expected struct Meta", 0);
    reject_duplicates();
    Meta meta;
    meta.version = u32(root, 0, "version");
    const Json& kdf = field(root, 0, "kdf");
    const std::size_t kdf_object = object_for(0, "kdf");
    if (!kdf.is_object()) {
      fail("invalid type: " + describe(kdf) + ", expected struct KdfParams", spot(0, "kdf"));
    }
    meta.kdf = {u32(kdf, kdf_object, "m_cost"), u32(kdf, kdf_object, "t_cost"),
                u32(kdf, kdf_object, "p_cost")};
    meta.pw_salt = string(root, 0, "pw_salt");
    meta.pw_wrapped = string(root, 0, "pw_wrapped");
    meta.rc_salt = string(root, 0, "rc_salt");
    meta.rc_wrapped = string(root, 0, "rc_wrapped");
    meta.created_at = string(root, 0, "created_at");
    return meta;
  }

 private:
  [[noreturn]] void fail(const std::string& what, std::size_t offset) const {
    throw CommandError(what + at(text_, offset));
  }

  void reject_duplicates() const {
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (layout_.keys[j].object == layout_.keys[i].object &&
            layout_.keys[j].key == layout_.keys[i].key) {
          fail("duplicate field `" + layout_.keys[i].key + "`", layout_.keys[i].offset);
        }
      }
    }
  }

  std::size_t spot(std::size_t object, const std::string& key) const {
    for (const auto& k : layout_.keys) {
      if (k.object == object && k.key == key) return k.offset;
    }
    return 0;
  }
  std::size_t object_for(std::size_t object, const std::string& key) const {
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
      if (layout_.keys[i].object == object && layout_.keys[i].key == key) {
        return layout_.object_of_key[i].value_or(0);
      }
    }
    return 0;
  }

  const Json& field(const Json& obj, std::size_t object, const std::string& key) const {
    auto it = obj.find(key);
    if (it == obj.end()) fail("missing field `" + key + "`", layout_.object_end[object]);
    return *it;
  }

  std::uint32_t u32(const Json& obj, std::size_t object, const std::string& key) const {
    const Json& v = field(obj, object, key);
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(v.get<std::uint64_t>());
    }
    const char* kind =
        v.is_number_integer() && !v.is_number_float() ? "invalid value: " : "invalid type: ";
    fail(kind + describe(v) + ", expected u32", spot(object, key));
  }

  std::string string(const Json& obj, std::size_t object, const std::string& key) const {
    const Json& v = field(obj, object, key);
    if (!v.is_string())
      fail("invalid type: " + describe(v) + ", expected a string", spot(object, key));
    return v.get<std::string>();
  }

  std::string_view text_;
  Layout layout_;
};

// nlohmann's syntax messages carry the position in the middle; put it at the end.
std::string syntax_message(const Json::parse_error& e) {
  static const std::regex form(
      R"(^\[json\.exception\.parse_error\.\d+\] parse error at line (\d+), column (\d+): (.*)$)");
  std::cmatch m;
  const char* what = e.what();
  if (std::regex_match(what, m, form)) {
    return m[3].str() + " at line " + m[1].str() + " column " + m[2].str();
  }
  return what;
}

}  // namespace

Meta parse_meta(std::string_view text) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw CommandError(syntax_message(e));
  }
  return MetaReader(text).read(root);
}

std::string serialize_meta(const Meta& meta) {
  const Json doc = {
      {"version", meta.version},
      {"kdf",
       {{"m_cost", meta.kdf.m_cost}, {"t_cost", meta.kdf.t_cost}, {"p_cost", meta.kdf.p_cost}}},
      {"pw_salt", meta.pw_salt},
      {"pw_wrapped", meta.pw_wrapped},
      {"rc_salt", meta.rc_salt},
      {"rc_wrapped", meta.rc_wrapped},
      {"created_at", meta.created_at},
  };
  return doc.dump(2);
}

Meta read_key_file(const std::filesystem::path& data_dir) {
  std::string text;
  try {
    FileHandle file = open_file(data_dir / kKeyFileName, O_RDONLY);
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (;;) {
      const std::size_t n = read_up_to(file, chunk);
      text.append(reinterpret_cast<const char*>(chunk.data()), n);
      if (n < chunk.size()) break;
    }
    Json(text).dump();  // throws on text that is not UTF-8
  } catch (const std::exception&) {
    throw CommandError(kNoLedger);
  }
  return parse_meta(text);
}

void write_key_file(const std::filesystem::path& data_dir, const Meta& meta) {
  const std::string text = serialize_meta(meta);
  replace_file_durably(data_dir / kKeyFileName,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string created_at_now() {
  const auto now = std::chrono::system_clock::now();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
  const std::time_t secs = std::chrono::floor<std::chrono::seconds>(ns).count();
  const long frac = static_cast<long>((ns - std::chrono::floor<std::chrono::seconds>(ns)).count());
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  if (frac % 1000000 == 0 && frac != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, ".%03ld", frac / 1000000);
  } else if (frac % 1000 == 0 && frac != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, ".%06ld", frac / 1000);
  } else if (frac != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, ".%09ld", frac);
  }
  return std::string(buf, n) + "+00:00";
}

}  // namespace brisvale::vault
