#include "shell/bridge_script.h"

#include "app/json.h"

namespace brisvale::shell {

std::string bridge_script(std::string_view invoke_key) {
  // Everything the bridge relies on is captured before any page script runs, so the page
  // cannot redirect requests or replies by replacing globals later.
  static constexpr std::string_view kBody = R"JS(
  const channel = window.webkit.messageHandlers[HANDLER];
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const textOf = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  function invoke(cmd, args = {}, options) {
    let message;
    try {
      message = stringify({ cmd, args, key });
    } catch (e) {
      return Promise.reject(textOf(e));
    }
    return post(message).then(
      (text) => {
        const reply = parse(text);
        if (reply.ok) return reply.value;
        throw reply.error;
      },
      (e) => {
        throw textOf(e);
      },
    );
  }
  Object.defineProperty(window, "__BRISVALE_IPC__", {
    value: Object.freeze({ invoke }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
)JS";
  std::string script = "(() => {\n  const key = " + Json(std::string(invoke_key)).dump() + ";";
  std::string body(kBody);
  body.replace(body.find("HANDLER"), 7, Json(kIpcHandlerName).dump());
  return script + body;
}

}  // namespace brisvale::shell
