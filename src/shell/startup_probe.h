#pragma once

// Startup timing for bench/startup.sh: when BRISVALE_STARTUP_PROBE is set, the page reports once
// its first screen is on glass (a heading drawn, web fonts settled, two frames later) and the
// program prints kStartupProbeLine to stderr. Without the variable nothing is injected.
namespace brisvale::shell {

inline constexpr const char* kStartupProbeEnv = "BRISVALE_STARTUP_PROBE";
inline constexpr const char* kStartupProbeHandler = "startupProbe";
inline constexpr const char* kStartupProbeLine = "startup: settled";

// The same text is compiled into the bench anchor, so both are judged by one rule.
inline constexpr const char* kStartupProbeScript = R"JS((() => {
  const post = () => window.webkit.messageHandlers.startupProbe.postMessage("settled");
  const frames = () => requestAnimationFrame(() => requestAnimationFrame(post));
  const settle = () => document.fonts.ready.then(frames);
  const drawn = () => document.querySelector("h1") !== null;
  const watch = () => {
    if (drawn()) return settle();
    const seen = new MutationObserver(() => {
      if (!drawn()) return;
      seen.disconnect();
      settle();
    });
    seen.observe(document.documentElement, { childList: true, subtree: true });
  };
  if (document.documentElement) watch();
  else document.addEventListener("DOMContentLoaded", watch, { once: true });
})();)JS";

}  // namespace brisvale::shell
