// Drives the real brisvale window through WebKitWebDriver with plain fetch.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";

import { startFakeMarket } from "./fakeMarket.mjs";
import { alive, descendants } from "./processes.mjs";

export const binary = process.env.BRISVALE_BINARY;
export const artifacts = process.env.BRISVALE_E2E_ARTIFACTS ?? tmpdir();
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
// The smallest window the program allows.
const SMALLEST = { width: 1024, height: 680 };

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An XPath string literal of any text (a typographic apostrophe stands in for ').
export const xq = (s) => `'${String(s).replace(/'/g, "\u2019")}'`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Flows wait for a state, never for a time; a wait's limit only turns a state that never comes
// into a failure. It is given for a quiet machine and grows with the load per core while the
// wait runs (the build, the page tests and other flows share the machine), or by
// BRISVALE_TEST_TIME_SCALE when that is set.
export function timeScale() {
  const asked = Number(process.env.BRISVALE_TEST_TIME_SCALE);
  if (Number.isFinite(asked) && asked > 0) return asked;
  return Math.max(1, loadavg()[0] / Math.max(1, availableParallelism()));
}

/** A limit given for a quiet machine, as it stands on this one now. */
export const patience = (ms) => Math.round(ms * timeScale());

async function until(what, probe, limitMs = 20000) {
  const start = Date.now();
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (e) {
      last = e;
    }
    if (Date.now() - start > patience(limitMs)) {
      throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
    }
    await sleep(100);
  }
}

class WebDriverError extends Error {}

async function request(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok) {
    const v = json.value ?? {};
    throw new WebDriverError(`${method} ${path}: ${v.error}: ${v.message}`);
  }
  return json.value;
}

// A folder for one run of the program: its data directory lives inside it.
export function tempHome() {
  const dir = mkdtempSync(join(tmpdir(), "brisvale-e2e-"));
  return { dir, cleanup: () => rmSync(dir, { recursive: true, force: true }) };
}

// Starts the program under automation with its own data folder and WebDriver session.
// env: extra environment for the program; home: a folder from tempHome() to reuse;
// market: true starts a fake market service for this run (app.market, stopped on quit),
// or a FakeMarket already running to share across restarts.
export async function launch({ env = {}, home, market, size } = {}) {
  const own = home ?? tempHome();
  const fake = market === true ? await startFakeMarket() : market || null;
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, XDG_DATA_HOME: join(own.dir, "data"), ...(fake ? fake.env : {}), ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driver.stderr.on("data", (d) => (driverLog += d));
  const base = `http://127.0.0.1:${port}`;
  const stop = async () => {
    driver.kill("SIGTERM");
    if (market === true) await fake.close();
    if (!home) own.cleanup();
  };
  try {
    await until("WebKitWebDriver", async () => (await request(base, "GET", "/status")).ready, 60000);
    const session = await request(base, "POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation"] },
          // A script waits for its command (an unlock derives a key); the driver's own 30 s
          // would end it on a busy machine although the command is still on its way.
          timeouts: { script: patience(180000), pageLoad: patience(120000), implicit: 0 },
        },
      },
    });
    const app = new App(base, session.sessionId, own, stop, () => driverLog);
    app.driverPid = driver.pid;
    app.market = fake;
    await until(
      "the page and its bridge",
      () => app.exec("return document.readyState === 'complete' && !!window.__BRISVALE_IPC__"),
      60000,
    );
    if (size) await app.setWindowRect(size);
    return app;
  } catch (e) {
    await stop();
    throw new Error(`${e.message}\n${driverLog}`);
  }
}

export class App {
  constructor(base, id, home, stop, log) {
    this.base = base;
    this.path = `/session/${id}`;
    this.home = home;
    this.dataDir = join(home.dir, "data", "com.brisvale.desktop");
    this.stopDriver = stop;
    this.log = log;
  }

  async send(method, path, body) {
    try {
      return await request(this.base, method, this.path + path, body);
    } catch (e) {
      // When the page's process is gone, only the program's own output says why.
      if (e instanceof WebDriverError && /crash|hang|parse script result|invalid session id/.test(e.message)) {
        e.message += `\nthe program and its driver printed:\n${this.log().slice(-6000)}`;
      }
      throw e;
    }
  }

  exec(script, ...args) {
    return this.send("POST", "/execute/sync", { script, args });
  }

  // Runs an async script: it receives its arguments and ends by calling the last one.
  execAsync(script, ...args) {
    return this.send("POST", "/execute/async", { script, args });
  }

  // Calls the bridge from the page: {ok, value} or {ok: false, error}.
  invoke(cmd, args) {
    return this.execAsync(
      `const [cmd, hasArgs, args, done] = arguments;
       const call = hasArgs ? window.__BRISVALE_IPC__.invoke(cmd, args)
                            : window.__BRISVALE_IPC__.invoke(cmd);
       call.then((value) => done({ ok: true, value: value === undefined ? "undefined" : value }),
                 (error) => done({ ok: false, error, type: typeof error }));`,
      cmd,
      args !== undefined,
      args ?? null,
    );
  }

  async ok(cmd, args) {
    const r = await this.invoke(cmd, args);
    if (!r.ok) throw new Error(`${cmd} failed: ${r.error}`);
    return r.value;
  }

  async error(cmd, args) {
    const r = await this.invoke(cmd, args);
    if (r.ok) throw new Error(`${cmd} unexpectedly answered ${JSON.stringify(r.value)}`);
    return r.error;
  }

  title() {
    return this.send("GET", "/title");
  }

  url() {
    return this.send("GET", "/url");
  }

  windowRect() {
    return this.send("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.send("POST", "/window/rect", rect);
  }

  async find(css) {
    const found = await this.send("POST", "/element", { using: "css selector", value: css });
    return found[ELEMENT];
  }

  click(element) {
    return this.send("POST", `/element/${element}/click`, {});
  }

  // window.alert and window.confirm show WebKit's own dialogs inside the window.
  alertText() {
    return this.send("GET", "/alert/text");
  }

  acceptAlert() {
    return this.send("POST", "/alert/accept", {});
  }

  dismissAlert() {
    return this.send("POST", "/alert/dismiss", {});
  }

  // ---- working the page as a person does: by what it shows

  // The first element an XPath finds, waiting for it to appear.
  async findX(xpath, limitMs) {
    const found = await until(
      `element ${xpath}`,
      async () => {
        const r = await this.send("POST", "/elements", { using: "xpath", value: xpath });
        return r.length ? r[0] : null;
      },
      limitMs,
    );
    return Object.values(found)[0];
  }

  async type(xpath, text) {
    // A box the page draws anew between finding it and typing (a list filling in) is found again.
    for (let tries = 1; ; tries++) {
      try {
        return await this.typeOnce(await this.findX(xpath), text);
      } catch (e) {
        if (tries === 3 || !/stale element/.test(String(e?.message))) throw e;
      }
    }
  }

  async typeOnce(el, text) {
    // Not the driver's clear: it empties the box without an input event, so the page's own copy
    // of the old value comes back on its next render and the typing lands after it. Emptied here
    // the way the page hears a person's delete.
    await this.exec(
      `const el = arguments[0];
       el.focus();
       Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, "");
       el.dispatchEvent(new Event("input", { bubbles: true }));`,
      { [ELEMENT]: el },
    );
    if (text) await this.send("POST", `/element/${el}/value`, { text });
  }

  // Clicks the button (or link) whose visible text is exactly text.
  async press(text) {
    await this.click(await this.findX(`(//button|//a)[normalize-space()=${xq(text)}]`));
  }

  // Waits until the page's visible text contains text; gives the whole text.
  waitText(text, limitMs) {
    return until(`the text "${text}"`, async () => {
      const body = await this.exec("return document.body.innerText");
      return body.includes(text) ? body : null;
    }, limitMs);
  }

  bodyText() {
    return this.exec("return document.body.innerText");
  }

  // Paints the current screen in both themes: <name>-light.png and <name>-dark.png, then once
  // more dark in the smallest window the program allows (<name>-small-dark.png), where it fails
  // when anything scrolls sideways.
  async shoot(name) {
    const was = await this.exec("return document.documentElement.classList.contains('dark')");
    for (const theme of ["light", "dark"]) {
      await this.setTheme(theme === "dark");
      await this.screenshot(`${name}-${theme}.png`);
    }
    const wide = await this.windowRect();
    await this.resizeTo(SMALLEST);
    try {
      const widths = await this.pageWidths();
      await this.screenshot(`${name}-small-dark.png`);
      if (widths.document !== widths.window || widths.main > widths.mainShown) {
        throw new Error(`${name} scrolls sideways at ${SMALLEST.width}×${SMALLEST.height}: ${JSON.stringify(widths)}`);
      }
    } finally {
      await this.resizeTo({ width: wide.width, height: wide.height });
      await this.setTheme(was);
    }
  }

  setTheme(dark) {
    return this.execAsync(
      `const [dark, done] = arguments;
       document.documentElement.classList.toggle("dark", dark);
       requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 150)));`,
      dark,
    );
  }

  // Sets the window's size and waits until the page has laid itself out at it (charts follow
  // their container on the next frames).
  async resizeTo(size) {
    await this.setWindowRect(size);
    await until(`a ${size.width}-wide page`, () => this.exec("return window.innerWidth === arguments[0]", size.width), 5000);
    await this.execAsync(
      `const done = arguments[0];
       requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 150)));`,
    );
  }

  // How wide the document and the page area are against the window.
  pageWidths() {
    return this.exec(`const main = document.getElementById("main");
      return { window: window.innerWidth, document: document.documentElement.scrollWidth,
               main: main ? main.scrollWidth : 0, mainShown: main ? main.clientWidth : 0 };`);
  }

  async screenshot(name) {
    const png = await this.send("GET", "/screenshot");
    const file = join(artifacts, name);
    writeFileSync(file, Buffer.from(png, "base64"));
    return file;
  }

  async quit() {
    // The program holds its data folder until it has ended: a flow that starts it again on the
    // same folder waits for that, or the new start would find the folder in use.
    const programs = descendants(this.driverPid, "brisvale");
    try {
      await this.send("DELETE", "");
    } catch {
      // the program may already be gone
    }
    await this.stopDriver();
    try {
      await until("the program to end", () => programs.every((pid) => !alive(pid)), 10000);
    } catch {
      for (const pid of programs.filter(alive)) process.kill(pid, "SIGKILL");
      await until("the program to end", () => programs.every((pid) => !alive(pid)), 10000);
    }
  }
}

export { until, sleep };
