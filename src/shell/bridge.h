#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/context.h"
#include "core/reply.h"
#include "shell/app_context.h"

namespace brisvale::shell {

// Native dialogs the page may ask for: kind is "open", "save" or "message".
// Hands a named command to its handler; false when the name is none of the commands. The
// program's composition supplies it, so the window layer knows no command.
using Dispatch = std::function<bool(Context& ctx, const std::string& name, Json args, Responder respond)>;

using DialogHandler =
    std::function<void(std::string_view kind, const Json& args, Responder respond)>;

// The native end of the page's IPC channel. Every request is a JSON text {cmd, args, key};
// nothing is dispatched unless the key is this start's invoke key.
class Bridge {
 public:
  Bridge(std::string key, std::string window, const Capability& capability, Context& ctx,
         Dispatch dispatch, DialogHandler dialogs);

  // Handles one request. respond is called exactly once: before this returns for refusals,
  // dialogs without a user and synchronous commands, later (from any thread) for tasks.
  void handle(std::string_view message, Responder respond) const;

 private:
  std::string key_;
  std::string window_;
  const Capability& capability_;
  Context& ctx_;
  Dispatch dispatch_;
  DialogHandler dialogs_;
};

// What the page's script receives for a reply: {"ok":true,"value":…} or
// {"ok":false,"error":"…"}.
std::string reply_text(const Reply& reply);

}  // namespace brisvale::shell
