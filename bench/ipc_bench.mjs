// Measured inside the page with performance.now(), so WebDriver's own overhead is left out.
import { launch } from "../tests/e2e/harness.mjs";

const app = await launch();
try {
  const result = await app.execAsync(`const done = arguments[0];
    const ipc = window.__BRISVALE_IPC__;
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; };
    // The page's clock is coarse (1 ms), so each sample times a batch of calls made one after
    // the other and keeps the time per call.
    async function measure(samples, batch, once) {
      const times = [];
      for (let i = 0; i < samples; i++) {
        const t0 = performance.now();
        for (let j = 0; j < batch; j++) await once();
        times.push((performance.now() - t0) / batch);
      }
      const total = times.reduce((a, b) => a + b, 0);
      return { median: median(times), mean: total / samples };
    }
    // What the bridge does in the page around a call: the request text, then a reply text parsed.
    const inPage = async (cmd, reply) => {
      JSON.stringify({ cmd, args: {}, key: "0123456789abcdefghij" });
      return JSON.parse(reply);
    };
    (async () => {
      for (let i = 0; i < 200; i++) await ipc.invoke("dev_route");  // warm up
      const trivialIpc = await measure(100, 50, () => ipc.invoke("dev_route"));
      const trivialPage = await measure(20, 5000, () => inPage("dev_route", '{"ok":true,"value":null}'));
      // A 10 MB reply: an unknown name comes back inside its error text.
      const name = "x".repeat(10 * 1024 * 1024);
      const replyText = JSON.stringify({ ok: false, error: "Command " + name + " not found" });
      const bigIpc = await measure(15, 1, () => ipc.invoke(name).catch((e) => e));
      const bigPage = await measure(15, 1, () => inPage(name, replyText));
      done({ trivialIpc, trivialPage, bigIpc, bigPage });
    })();`);
  const ms = (x) => `${x.toFixed(3)} ms`;
  console.log("per call, median over samples (each the mean of a batch of calls in a row)");
  const row = (label, ipc, page) =>
    console.log(
      `${label.padEnd(34)} IPC median ${ms(ipc.median).padStart(11)} (mean ${ms(ipc.mean)})` +
        `   in-page median ${ms(page.median).padStart(10)}   ratio ${page.median > 0 ? (ipc.median / page.median).toFixed(0) + "x" : "n/a"}`,
    );
  row("trivial command (dev_route)", result.trivialIpc, result.trivialPage);
  row("10 MB reply (+10 MB request)", result.bigIpc, result.bigPage);
} finally {
  await app.quit();
}
