#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/command_error.h"
#include "core/json.h"

namespace brisvale {

// The argument object of one command. Reading a key that is missing or of the wrong JSON
// type fails the command before its body runs; keys nobody reads are ignored.
class Args {
 public:
  Args(const Json& object, std::string_view command) : object_(object), command_(command) {}

  template <class T>
  T get(const std::string& key) const {
    const Json* value = find(key);
    if (value == nullptr) {
      fail(key, "command " + std::string(command_) + " missing required key " + key);
    }
    try {
      return value->get<T>();
    } catch (const Json::exception& e) {
      fail(key, e.what());
    }
  }

  // A key the command can do without: missing or null gives nothing; any other value must
  // be of the type asked for.
  template <class T>
  std::optional<T> optional(const std::string& key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return get<T>(key);
  }

  // A file path or file name. The operating system would read the text only up to a NUL
  // character, so a different file would be used: such a path is refused.
  std::string path(const std::string& key) const {
    std::string text = get<std::string>(key);
    if (text.find('\0') != std::string::npos) fail(key, "the path holds a NUL character");
    return text;
  }

  // The raw JSON value of a key (for values passed on as JSON, such as SQL parameters).
  const Json& json(const std::string& key) const {
    const Json* value = find(key);
    if (value == nullptr) {
      fail(key, "command " + std::string(command_) + " missing required key " + key);
    }
    return *value;
  }

  std::string_view command() const { return command_; }

 private:
  const Json* find(const std::string& key) const {
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  [[noreturn]] void fail(const std::string& key, const std::string& reason) const {
    throw CommandError("invalid args `" + key + "` for command `" + std::string(command_) +
                       "`: " + reason);
  }

  const Json& object_;
  std::string_view command_;
};

}  // namespace brisvale
