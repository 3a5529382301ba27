/**
 * How the window's injected bridge hands replies to the page: the script as the window injects
 * it, run against a window whose frames, clock and timers the test drives.
 */
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

const source = readFileSync(resolve(__dirname, "../../../src/shell/bridge_script.cpp"), "utf8");
const body = /R"JS\(([\s\S]*?)\)JS"/.exec(source)![1].replace("HANDLER", JSON.stringify("brisvale_ipc"));
const KEY_FIELD = ',"key":"K"}';

interface Bridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** A window with the bridge injected; each request's reply is sent by the test. */
function windowWithBridge() {
  const requests: Array<{ cmd: string; answer: (text: string) => void; refuse: (text: string) => void }> = [];
  const frames: FrameRequestCallback[] = [];
  const timers = new Map<number, () => void>();
  let timerId = 0;
  const clock = { now: 0 };
  const listeners: Array<(event: unknown) => void> = [];
  const win: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        brisvale_ipc: {
          postMessage(message: string) {
            return new Promise<string>((answer, refuse) => {
              const cmd = (JSON.parse(message) as { cmd: string }).cmd;
              // The window answers through the refusal, as the real one does.
              requests.push({ cmd, answer: (text) => refuse(new Error(text)), refuse: (text) => refuse(new Error(text)) });
            });
          },
        },
      },
    },
    requestAnimationFrame: (cb: FrameRequestCallback) => frames.push(cb),
    setTimeout: (cb: () => void) => {
      timers.set(++timerId, cb);
      return timerId;
    },
    clearTimeout: (id: number) => timers.delete(id),
    addEventListener: (type: string, listener: (event: unknown) => void) => {
      if (type === "message") listeners.push(listener);
    },
    // A message to itself arrives in a task of its own.
    postMessage: (data: unknown) =>
      setTimeout(() => {
        let stopped = false;
        const event = { data, source: win, stopImmediatePropagation: () => (stopped = true) };
        for (const l of listeners) if (!stopped) l(event);
      }, 0),
  };
  const performance = { now: () => clock.now };
  new Function("window", "performance", `(() => { const KEY_FIELD = ${JSON.stringify(KEY_FIELD)};${body}`)(win, performance);
  const bridge = win.__BRISVALE_IPC__ as Bridge;
  return {
    bridge,
    requests,
    clock,
    /** Paints a frame: runs the callbacks waiting for it. */
    paint() {
      for (const cb of frames.splice(0)) cb(clock.now);
    },
    /** Fires every timer waiting (a hidden window's wait for a frame running out). */
    fireTimers() {
      const due = [...timers.values()];
      timers.clear();
      for (const cb of due) cb();
    },
  };
}

/** Lets queued tasks run: every task the bridge posts to itself in the meantime included. */
async function tasks(n = 20) {
  for (let i = 0; i < n; i++) await new Promise((r) => setTimeout(r, 0));
}

const ok = (value: unknown) => JSON.stringify({ ok: true, value });

describe("replies handed to the page", () => {
  test("values, errors and the window's own refusals arrive each as they were sent", async () => {
    const w = windowWithBridge();
    const calls = ["a", "b", "c", "d"].map((cmd) => w.bridge.invoke(cmd).then((v) => ["value", v], (e) => ["error", e]));
    w.requests[0].answer(ok({ n: 1 }));
    w.requests[1].answer(JSON.stringify({ ok: false, error: "Wrong password" }));
    w.requests[2].refuse("the page went away");
    w.requests[3].answer(ok([{ id: 1 }]));
    expect(await Promise.all(calls)).toEqual([
      ["value", { n: 1 }],
      ["error", "Wrong password"],
      ["error", "the page went away"],
      ["value", [{ id: 1 }]],
    ]);
  });

  test("replies arriving together are handed over one per task, and wait for a frame once the window has gone without one", async () => {
    const w = windowWithBridge();
    const handed: string[] = [];
    const calls = ["a", "b", "c", "d"].map((cmd) =>
      w.bridge.invoke(cmd).then(() => {
        handed.push(cmd);
        // What the page does with each reply holds the window 30 ms.
        w.clock.now += 30;
      }),
    );
    for (const r of w.requests) r.answer(ok(null));
    await tasks();
    // Two replies held the window past its frame's time: the third waits for a painted frame.
    expect(handed).toEqual(["a", "b"]);
    w.paint();
    await tasks();
    expect(handed).toEqual(["a", "b", "c", "d"]);
    await Promise.all(calls);
  });

  test("replies that cost the window little are handed over without waiting for frames", async () => {
    const w = windowWithBridge();
    const calls = Array.from({ length: 10 }, (_, i) => w.bridge.invoke(`c${i}`));
    for (const r of w.requests) r.answer(ok(null));
    w.clock.now += 10;
    await tasks();
    await expect(Promise.all(calls)).resolves.toHaveLength(10);
  });

  test("a window that paints no frames is waited for once, then not again until it paints", async () => {
    const w = windowWithBridge();
    const handed: number[] = [];
    const calls = Array.from({ length: 6 }, (_, i) =>
      w.bridge.invoke(`c${i}`).then(() => {
        handed.push(i);
        w.clock.now += 60;
      }),
    );
    for (const r of w.requests) r.answer(ok(null));
    await tasks();
    expect(handed).toEqual([0]);
    w.fireTimers();
    await tasks();
    expect(handed).toEqual([0, 1, 2, 3, 4, 5]);
    await Promise.all(calls);
  });
});

describe("a large reply of rows", () => {
  // Texts that look like the seam between two rows, in every place a cut could land on them.
  const tricky = ['},{"', 'a},{"b', '"},{"', "}", "{", "\\", "ü ₹ 📈"];
  const rows = Array.from({ length: 40_000 }, (_, i) => ({
    id: i,
    note: tricky[i % tricky.length].repeat(1 + (i % 3)),
    amount: i % 7 === 0 ? null : i * 1.25,
    data: i % 5 === 0 ? JSON.stringify([{ x: i }, { y: '},{"z' }]) : "",
  }));

  test.each([
    ["rows as the ledger sends them", rows],
    ["rows whose texts end in what looks like the seam between rows", rows.map((r) => ({ ...r, id: `r},{` }))],
    ["rows holding rows of their own", rows.map((r) => ({ id: r.id, inner: [{ a: r.note }, { b: r.id }] }))],
  ])("%s arrive as one parse of the whole would give them", async (_, value) => {
    const w = windowWithBridge();
    const text = ok(value);
    expect(text.length).toBeGreaterThan(1 << 20);
    const call = w.bridge.invoke("db_query");
    w.requests[0].answer(text);
    await tasks(200);
    expect(await call).toEqual(value);
  });

  test("is parsed over several tasks, with a painted frame between pieces once the window has gone without one", async () => {
    // Each piece's parse is taken to hold the window 30 ms; the bridge takes JSON.parse as it starts.
    let pieces = 0;
    let w: ReturnType<typeof windowWithBridge> | undefined;
    const parse = JSON.parse;
    const spy = vi.spyOn(JSON, "parse").mockImplementation((text: string, reviver?: (this: unknown, key: string, value: unknown) => unknown) => {
      if (w && text.startsWith("[")) {
        pieces += 1;
        w.clock.now += 30;
      }
      return parse(text, reviver);
    });
    try {
      w = windowWithBridge();
      let settled = false;
      const call = w.bridge.invoke("db_query").then((v) => {
        settled = true;
        return v;
      });
      w.requests[0].answer(ok(rows));
      await tasks();
      expect(settled).toBe(false);
      expect(pieces).toBe(2);
      while (!settled) {
        w.paint();
        await tasks();
      }
      expect(pieces).toBeGreaterThan(2);
      expect(await call).toEqual(rows);
    } finally {
      spy.mockRestore();
    }
  });
});
