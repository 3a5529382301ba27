#include "shell/dialog_options.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/args.h"
#include "core/command_error.h"

namespace brisvale::shell {
namespace {

// An optional key of the options object: absent or null leaves the default.
template <class T>
void read_optional(const Json& object, const char* key, std::string_view command, T& out) {
  if (!object.contains(key) || object[key].is_null()) return;
  try {
    out = object[key].get<T>();
  } catch (const Json::exception& e) {
    throw CommandError("invalid args `options` for command `" + std::string(command) + "`: " + key +
                       ": " + e.what());
  }
}

}  // namespace

FileDialogOptions read_file_dialog_options(std::string_view command, const Json& args) {
  const Json options = Args(args, command).json("options");
  if (!options.is_object()) {
    throw CommandError("invalid args `options` for command `" + std::string(command) +
                       "`: expected an object");
  }
  FileDialogOptions out;
  read_optional(options, "title", command, out.title);
  read_optional(options, "defaultPath", command, out.default_path);
  read_optional(options, "multiple", command, out.multiple);
  read_optional(options, "directory", command, out.directory);
  Json filters = Json::array();
  read_optional(options, "filters", command, filters);
  for (const Json& f : filters) {
    FileFilter filter;
    read_optional(f, "name", command, filter.name);
    read_optional(f, "extensions", command, filter.extensions);
    out.filters.push_back(std::move(filter));
  }
  return out;
}

MessageOptions read_message_options(const Json& args) {
  const Args reader(args, "message");
  MessageOptions out{.message = reader.get<std::string>("message")};
  read_optional(args, "title", "message", out.title);
  read_optional(args, "kind", "message", out.kind);
  return out;
}

std::string extension_pattern(std::string_view extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

DialogScript DialogScript::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the dialog script " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  Json answers = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!answers.is_array()) {
    throw std::runtime_error("the dialog script " + file.string() + " is not a JSON array");
  }
  return DialogScript(std::move(answers));
}

DialogScript::DialogScript(Json answers) {
  for (auto& a : answers) answers_.push_back(std::move(a));
}

Json DialogScript::next() {
  if (answers_.empty()) return nullptr;
  Json answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

}  // namespace brisvale::shell
