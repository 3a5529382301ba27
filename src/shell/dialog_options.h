#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace brisvale::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any file
};

// The {options} of "plugin:dialog|open" and "plugin:dialog|save".
struct FileDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;
  bool multiple = false;
  bool directory = false;
};

// The arguments of "plugin:dialog|message".
struct MessageOptions {
  std::string message;
  std::string title;
  std::string kind;  // "info", "warning" or "error"
};

// Both throw CommandError with the argument-error text when a value has the wrong type.
FileDialogOptions read_file_dialog_options(std::string_view command, const Json& args);
MessageOptions read_message_options(const Json& args);

// A glob that matches one extension in any letter case: "pdf" → "*.[pP][dD][fF]".
std::string extension_pattern(std::string_view extension);

// Answers for file dialogs taken from a JSON file in order (a path, or null for cancel), so
// the end-to-end tests never wait on a native dialog. Past the last answer: cancel.
class DialogScript {
 public:
  // Throws std::runtime_error when the file cannot be read or is not a JSON array.
  static DialogScript load(const std::filesystem::path& file);
  explicit DialogScript(Json answers);

  Json next();

 private:
  std::deque<Json> answers_;
};

}  // namespace brisvale::shell
