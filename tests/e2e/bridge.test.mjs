import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch } from "./harness.mjs";

describe("the IPC bridge", () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(() => app?.quit());

  test("answers synchronous commands at once", async () => {
    assert.deepEqual(await app.ok("vault_status"), {
      exists: false,
      unlocked: false,
      data_dir: app.dataDir,
      ledger: null,
    });
    assert.equal(await app.ok("dev_route", { any: 1 }), null);
  });

  test("runs a task command and brings its error back as the exact text", async () => {
    assert.deepEqual(await app.invoke("db_query", { sql: "SELECT 1", params: [] }), {
      ok: false,
      type: "string",
      error: "locked",
    });
  });

  test("brings an argument error back as its exact text", async () => {
    const r = await app.invoke("vault_unlock", {});
    assert.deepEqual(r, {
      ok: false,
      type: "string",
      error:
        "invalid args `password` for command `vault_unlock`: command vault_unlock missing required key password",
    });
  });

  test("refuses unknown names exactly as sent", async () => {
    // Names outside ASCII come back in the reply's text unchanged, astral characters included.
    for (const name of ["nope", "Vault_status", "vault_status ", "₹ zoë", "growth 📈"]) {
      assert.equal(await app.error(name, {}), `Command ${name} not found`);
    }
  });

  test("refuses plugin commands the window is not granted", async () => {
    assert.equal(
      await app.error("plugin:opener|open_url", { url: "https://example.com" }),
      "Command plugin:opener|open_url not allowed",
    );
    assert.equal(
      await app.error("plugin:dialog|confirm", { message: "Sure?" }),
      "Command plugin:dialog|confirm not allowed",
    );
  });

  test("refuses arguments that are not an object", async () => {
    assert.equal(
      await app.error("vault_status", [1, 2]),
      "invalid args for command `vault_status`: expected a JSON object",
    );
  });

  test("refuses a request with a forged key without running it", async () => {
    const reply = await app.execAsync(`const done = arguments[0];
      window.webkit.messageHandlers.brisvale_ipc
        .postMessage(JSON.stringify({ cmd: "plugin:dialog|open", args: { options: {} }, key: "AAAAAAAAAAAAAAAAAAAA" }))
        .then(done, (e) => done(e && e.message));`); // the window's reply comes as the refusal's text
    assert.deepEqual(JSON.parse(reply), { ok: false, error: "invalid invoke key" });
  });

  test("keeps its global out of the page's reach", async () => {
    const r = await app.exec(`
      const before = window.__BRISVALE_IPC__;
      try { window.__BRISVALE_IPC__ = null; } catch {}
      try { before.invoke = null; } catch {}
      return [window.__BRISVALE_IPC__ === before, typeof before.invoke, Object.keys(before)];`);
    assert.deepEqual(r, [true, "function", ["invoke"]]);
  });

  test("pairs every reply with its own request", async () => {
    const results = await app.execAsync(`const done = arguments[0];
      const ipc = window.__BRISVALE_IPC__;
      const calls = [];
      for (let i = 0; i < 40; i++) {
        calls.push(i % 2 ? ipc.invoke("nope_" + i).catch((e) => e)
                         : ipc.invoke("vault_unlock", { other: i }).catch((e) => e));
      }
      Promise.all(calls).then(done);`);
    results.forEach((r, i) => {
      if (i % 2) assert.equal(r, `Command nope_${i} not found`);
      else assert.match(r, /^invalid args `password` for command `vault_unlock`: /);
    });
  });

  test("hands a burst of replies over one at a time, with a painted frame once two have held the window", async () => {
    const burst = () =>
      app.execAsync(`const done = arguments[0];
      const ipc = window.__BRISVALE_IPC__;
      let frames = 0, counting = true;
      const count = () => { frames++; if (counting) requestAnimationFrame(count); };
      requestAnimationFrame(count);
      const seen = [];
      const calls = [];
      for (let i = 0; i < 12; i++) {
        calls.push(ipc.invoke("vault_status").then(() => {
          seen.push(frames);
          // What the page does with a reply holds the window 30 ms.
          const until = performance.now() + 30;
          while (performance.now() < until);
        }));
      }
      Promise.all(calls).then(() => { counting = false; done(seen); });`);
    // Two replies together hold the window past the time its next frame is due. A window whose
    // frame does not come within 50 ms is taken for one that paints none (hidden), and the replies
    // then flow on without waiting: on a starved machine a burst can meet that, so the bridge has
    // three bursts to show it waits.
    const bursts = [];
    for (let attempt = 0; attempt < 3; attempt++) {
      const painted = await burst();
      assert.equal(painted.length, 12);
      bursts.push(painted);
      if (painted.every((n, i) => i < 2 || n > painted[i - 2])) return;
    }
    assert.fail(`frames seen at each reply, in three bursts: ${bursts.map((b) => b.join(",")).join(" / ")}`);
  });

  test("brings back replies and refusals alike while the page keeps the window busy", async () => {
    const results = await app.execAsync(`const done = arguments[0];
      const ipc = window.__BRISVALE_IPC__;
      const calls = [];
      for (let i = 0; i < 30; i++) {
        calls.push(ipc.invoke(i % 3 ? "vault_status" : "nope_" + i).then((s) => s.unlocked, (e) => e));
        const until = performance.now() + 5;
        while (performance.now() < until);
      }
      Promise.all(calls).then(done);`);
    results.forEach((r, i) => assert.equal(r, i % 3 ? false : `Command nope_${i} not found`));
  });

  test("keeps the messages it sends itself from the page's listeners", async () => {
    const heard = await app.execAsync(`const done = arguments[0];
      const heard = [];
      const listen = (e) => heard.push(e.data);
      addEventListener("message", listen);
      addEventListener("message", listen, true);
      const ipc = window.__BRISVALE_IPC__;
      Promise.all([1, 2, 3].map(() => ipc.invoke("vault_status")))
        .then(() => postMessage("the page's own", "*"))
        .then(() => setTimeout(() => done(heard), 50));`);
    assert.deepEqual(heard, ["the page's own", "the page's own"]);
  });

  test("carries requests and replies of several megabytes", async () => {
    const name = "x".repeat(8 * 1024 * 1024);
    const r = await app.execAsync(`const [n, done] = arguments;
      window.__BRISVALE_IPC__.invoke("big_" + "x".repeat(n)).catch((e) => done(e.length));`, name.length);
    assert.equal(r, `Command big_${name} not found`.length);
  });

  test("blocks a page fetch to any outside address", async () => {
    const { createServer } = await import("node:http");
    let hits = 0;
    const server = createServer((req, res) => {
      hits++;
      res.setHeader("access-control-allow-origin", "*");
      res.end("{}");
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    try {
      const url = `http://127.0.0.1:${server.address().port}/quotes`;
      const r = await app.execAsync(`const [url, done] = arguments;
        let violated = null;
        document.addEventListener("securitypolicyviolation", (e) => (violated = e.effectiveDirective), { once: true });
        fetch(url).then(() => done(["fetched", violated]), () => setTimeout(() => done(["blocked", violated]), 100));`, url);
      assert.deepEqual(r, ["blocked", "connect-src"]);
      assert.equal(hits, 0);
    } finally {
      server.close();
    }
  });

  test("runs no inline script the page did not ship", async () => {
    const r = await app.exec(`const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true";
      document.head.append(s);
      return window.__inlineRan === true;`);
    assert.equal(r, false);
  });

  test("answers calls made around a change of route", async () => {
    const results = await app.execAsync(`const done = arguments[0];
      const ipc = window.__BRISVALE_IPC__;
      const calls = [];
      for (let i = 0; i < 10; i++) {
        calls.push(ipc.invoke("vault_status").then((s) => s.unlocked));
        location.hash = "#/route-" + i;
        history.pushState(null, "", "#/pushed-" + i);
      }
      Promise.all(calls).then(done, (e) => done("failed: " + e));`);
    assert.deepEqual(results, Array(10).fill(false));
  });

  test("keeps working after the page reloads", async () => {
    await app.exec("location.reload()");
    await new Promise((r) => setTimeout(r, 300));
    const { until } = await import("./harness.mjs");
    await until("the reloaded page", () =>
      app.exec("return document.readyState === 'complete' && !!window.__BRISVALE_IPC__"),
    );
    assert.equal((await app.ok("vault_status")).unlocked, false);
  });
});
