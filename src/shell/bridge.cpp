#include "shell/bridge.h"

#include <exception>

#include "shell/invoke_key.h"

namespace brisvale::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kDialogPrefix = "plugin:dialog|";

}  // namespace

Bridge::Bridge(std::string key, std::string window, const Capability& capability, Context& ctx,
               Dispatch dispatch, DialogHandler dialogs)
    : key_(std::move(key)),
      window_(std::move(window)),
      capability_(capability),
      ctx_(ctx),
      dispatch_(std::move(dispatch)),
      dialogs_(std::move(dialogs)) {}

void Bridge::handle(std::string_view message, Responder respond) const {
  Json request = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string() ||
      !request.contains("key") || !request["key"].is_string()) {
    respond(Reply::failure("invalid IPC request"));
    return;
  }
  if (!keys_equal(request["key"].get_ref<const std::string&>(), key_)) {
    respond(Reply::failure("invalid invoke key"));
    return;
  }
  const std::string cmd = request["cmd"].get<std::string>();
  Json args = request.contains("args") ? std::move(request["args"]) : Json::object();
  if (!args.is_object()) {
    respond(Reply::failure("invalid args for command `" + cmd + "`: expected a JSON object"));
    return;
  }
  try {
    if (cmd.starts_with(kPluginPrefix)) {
      if (!capability_.grants(window_, cmd)) {
        respond(Reply::failure("Command " + cmd + " not allowed"));
      } else if (cmd.starts_with(kDialogPrefix)) {
        const std::string_view kind = std::string_view(cmd).substr(kDialogPrefix.size());
        if (kind == "open" || kind == "save" || kind == "message") {
          dialogs_(kind, args, std::move(respond));
        } else {
          respond(Reply::failure("Command " + cmd + " not found"));
        }
      } else {
        respond(Reply::failure("Command " + cmd + " not found"));
      }
      return;
    }
    // dispatch() leaves respond untouched when it does not know the name.
    Responder shared = respond;
    if (!dispatch_(ctx_, cmd, std::move(args), std::move(shared))) {
      respond(Reply::failure("Command " + cmd + " not found"));
    }
  } catch (const std::exception& e) {
    respond(Reply::failure(e.what()));
  }
}

std::string reply_text(const Reply& reply) {
  constexpr std::string_view kOk = R"({"ok":true,"value":)", kError = R"({"ok":false,"error":)";
  const std::string_view head = reply.ok ? kOk : kError;
  std::string text;
  if (is_wire_text(reply.value)) {  // a query's rows: copied once, never re-serialised
    const auto& rows = reply.value.get_binary();
    text.reserve(head.size() + rows.size() + 1);
    text.append(head);
    text.append(reinterpret_cast<const char*>(rows.data()), rows.size());
  } else {
    text.append(head);
    text.append(to_wire(reply.value));
  }
  text.push_back('}');
  return text;
}

}  // namespace brisvale::shell
