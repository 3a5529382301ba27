// Drives the real brisvale window through WebKitWebDriver with plain fetch.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const binary = process.env.BRISVALE_BINARY;
export const artifacts = process.env.BRISVALE_E2E_ARTIFACTS ?? tmpdir();
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
    if (Date.now() - start > limitMs) {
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
// env: extra environment for the program; home: a folder from tempHome() to reuse.
export async function launch({ env = {}, home } = {}) {
  const own = home ?? tempHome();
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, XDG_DATA_HOME: join(own.dir, "data"), ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driver.stderr.on("data", (d) => (driverLog += d));
  const base = `http://127.0.0.1:${port}`;
  const stop = async () => {
    driver.kill("SIGTERM");
    if (!home) own.cleanup();
  };
  try {
    await until("WebKitWebDriver", async () => (await request(base, "GET", "/status")).ready);
    const session = await request(base, "POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation"] },
        },
      },
    });
    const app = new App(base, session.sessionId, own, stop, () => driverLog);
    await until("the page and its bridge", () =>
      app.exec("return document.readyState === 'complete' && !!window.__BRISVALE_IPC__"),
    );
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

  send(method, path, body) {
    return request(this.base, method, this.path + path, body);
  }

  exec(script, ...args) {
    return this.send("POST", "/execute/sync", { script, args });
  }

  // Runs an async script: it receives its arguments and ends by calling the last one.
  execAsync(script, ...args) {
    return this.send("POST", "/execute/async", { script, args });
  }

  // Calls the bridge from the page: {ok, value} or {ok: false, error}.
  invoke(cmd, args, timeoutMs = 30000) {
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

  async screenshot(name) {
    const png = await this.send("GET", "/screenshot");
    const file = join(artifacts, name);
    writeFileSync(file, Buffer.from(png, "base64"));
    return file;
  }

  async quit() {
    try {
      await this.send("DELETE", "");
    } catch {
      // the program may already be gone
    }
    await this.stopDriver();
  }
}

export { until, sleep };
