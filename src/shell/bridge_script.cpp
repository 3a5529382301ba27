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
  const PromiseOf = Promise;
  const then = Function.prototype.call.bind(Promise.prototype.then);
  const indexOf = Function.prototype.call.bind(String.prototype.indexOf);
  const apply = Reflect.apply;
  const concat = Array.prototype.concat;
  const now = performance.now.bind(performance);
  const frame = window.requestAnimationFrame.bind(window);
  const later = window.setTimeout.bind(window);
  const cancel = window.clearTimeout.bind(window);
  const postToSelf = window.postMessage.bind(window);
  const listen = window.addEventListener.bind(window);
  const table = () => Object.create(null);

  // A large reply of rows is parsed a piece at a time. Pieces are cut where one row ends and the
  // next begins; a cut that falls inside a row or a text leaves a piece that is not JSON (a row or
  // a text left open), and then the whole reply is parsed at once.
  const ROWS_HEAD = '{"ok":true,"value":[';
  const ROWS_TAIL = "]}";
  const SEAM = '},{"';
  const PIECE_CHARS = 1 << 19;
  const piecesOf = (text) => {
    if (text.length < 2 * PIECE_CHARS || head(text, 0, ROWS_HEAD.length) !== ROWS_HEAD ||
        head(text, text.length - ROWS_TAIL.length) !== ROWS_TAIL) {
      return null;
    }
    // Each piece as a JSON array: "[" + the text from its first row's "{" to its last row's "}" + "]".
    const pieces = table();
    let count = 0;
    let from = ROWS_HEAD.length;
    for (;;) {
      const seam = indexOf(text, SEAM, from + PIECE_CHARS);
      if (seam < 0) break;
      pieces[count++] = "[" + head(text, from, seam + 1) + "]";
      from = seam + 2;
    }
    pieces[count++] = "[" + head(text, from, text.length - ROWS_TAIL.length) + "]";
    pieces.length = count;
    return pieces;
  };
  // The steps that parse and settle one reply: each call does one, true once the reply is settled.
  const replySteps = (text, resolve, reject) => {
    let pieces;
    let parsed;
    let at = 0;
    return () => {
      try {
        if (pieces === undefined) {
          pieces = piecesOf(text);
          if (pieces === null) {
            resolve(settle(text));
            return true;
          }
          parsed = table();
          parsed.length = pieces.length;
        }
        try {
          parsed[at] = parse(pieces[at]);
        } catch {
          resolve(settle(text));
          return true;
        }
        pieces[at] = null;
        if (++at < pieces.length) return false;
        resolve(apply(concat, [], parsed));
      } catch (e) {
        reject(e);
      }
      return true;
    };
  };

  // Replies are handed to the page one per task, in the order they came: the window runs queued
  // tasks ahead of its frames, so replies that arrive back to back, each parsed and acted on at
  // once, would hold it for all of them. Once it has gone FRAME_DUE_MS without a painted frame,
  // the next step waits for one. A window that paints no frames (hidden) is waited for once, then
  // not again until it paints.
  const FRAME_DUE_MS = 48;
  const FRAME_WAIT_MS = 50;
  // Frames are watched while replies are handed over and for a while after, so a reply that
  // follows soon after another knows how long the window has gone without a frame.
  const WATCH_AFTER_MS = 2 * FRAME_DUE_MS;
  const queue = table();
  let first = 0;
  let next = 0;
  let handing = false;
  let lastFrame = 0;
  let lastHanded = -Infinity;
  let watching = false;
  let framesStopped = false;
  // The bridge's next step is a message the window posts to itself: it runs in a task of its own
  // at once, where a message between a channel's ports travels through another process first.
  const STEP = "brisvale-bridge-step";
  const send = () => postToSelf(STEP, "*");
  const watch = () => {
    if (watching) return;
    watching = true;
    frame(() => {
      watching = false;
      framesStopped = false;
      lastFrame = now();
      if (first < next || lastFrame - lastHanded < WATCH_AFTER_MS) watch();
    });
  };
  const schedule = () => {
    if (handing || first === next) return;
    handing = true;
    send();
  };
  // Sent from the frame's callback, the message runs once that frame is painted.
  const afterFrame = () => {
    handing = true;
    let sent = false;
    const go = () => {
      if (sent) return;
      sent = true;
      send();
    };
    const timer = later(() => {
      framesStopped = true;
      go();
    }, FRAME_WAIT_MS);
    frame(() => {
      cancel(timer);
      go();
    });
  };
  // What the page does with a reply runs after the task that handed it over, so whether a frame
  // is due is asked as the next task begins.
  const step = () => {
    if (!handing) return;
    handing = false;
    if (first === next) return;
    if (!framesStopped && now() - lastFrame >= FRAME_DUE_MS) {
      afterFrame();
      return;
    }
    if (queue[first]()) delete queue[first++];
    lastHanded = now();
    schedule();
  };
  // Heard before any listener of the page's, which never sees these messages.
  listen(
    "message",
    (event) => {
      if (event.source !== window || event.data !== STEP) return;
      event.stopImmediatePropagation();
      step();
    },
    true,
  );
  const arrived = (hand) => {
    // Frames were not watched while no reply came: the first one is counted from here.
    if (!watching && first === next && now() - lastHanded >= WATCH_AFTER_MS) lastFrame = now();
    queue[next++] = hand;
    watch();
    schedule();
  };

  // The key is joined to the text after the page's values are serialised and never sits in
  // an object handed to JSON.stringify, where a page-defined toJSON or replacer could read it.
  function invoke(cmd, args = {}, options) {
    let message;
    try {
      const cmdText = stringify(cmd);
      const argsText = stringify(args);
      if (cmdText === undefined || argsText === undefined) {
        return PromiseOf.reject("invalid IPC request");
      }
      message = '{"cmd":' + cmdText + ',"args":' + argsText + KEY_FIELD;
    } catch (e) {
      return PromiseOf.reject(textOf(e));
    }
    return new PromiseOf((resolve, reject) => {
      then(
        post(message),
        (text) => arrived(replySteps(text, resolve, reject)),
        (e) => {
          const text = textOf(e);
          if (head(text, 0, REPLY_HEAD.length) === REPLY_HEAD) {
            arrived(replySteps(text, resolve, reject));
          } else {
            arrived(() => {
              reject(text);
              return true;
            });
          }
        },
      );
    });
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
