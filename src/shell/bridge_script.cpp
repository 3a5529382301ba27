#include "shell/bridge_script.h"

#include "core/json.h"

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
  const head = Function.prototype.call.bind(String.prototype.slice);
  // The window answers with the reply's text, which the page receives as the message of a
  // refusal; any other refusal is WebKit's own.
  const REPLY_HEAD = '{"ok":';
  const settle = (text) => {
    const reply = parse(text);
    if (reply.ok) return reply.value;
    throw reply.error;
  };
  // The key is joined to the text after the page's values are serialised and never sits in
  // an object handed to JSON.stringify, where a page-defined toJSON or replacer could read it.
  function invoke(cmd, args = {}, options) {
    let message;
    try {
      const cmdText = stringify(cmd);
      const argsText = stringify(args);
      if (cmdText === undefined || argsText === undefined) {
        return Promise.reject("invalid IPC request");
      }
      message = '{"cmd":' + cmdText + ',"args":' + argsText + KEY_FIELD;
    } catch (e) {
      return Promise.reject(textOf(e));
    }
    return post(message).then(
      (text) => settle(text),
      (e) => {
        const text = textOf(e);
        if (head(text, 0, REPLY_HEAD.length) === REPLY_HEAD) return settle(text);
        throw text;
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
  // The closing key field as one finished piece of text, e.g. ,"key":"…"}
  const std::string key_field = ",\"key\":" + Json(std::string(invoke_key)).dump() + "}";
  std::string script = "(() => {\n  const KEY_FIELD = " + Json(key_field).dump() + ";";
  std::string body(kBody);
  body.replace(body.find("HANDLER"), 7, Json(kIpcHandlerName).dump());
  return script + body;
}

}  // namespace brisvale::shell
