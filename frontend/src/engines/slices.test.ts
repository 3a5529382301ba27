import { afterPaint, FRAME_DUE_MS, framePainted, nextTask, PAINT_WAIT_MS, runInSlices, runSteps, type Steps } from "./slices";

function* counted(log: string[], n: number): Steps<number> {
  let sum = 0;
  for (let i = 0; i < n; i++) {
    log.push(`step ${i}`);
    sum += i;
    yield;
  }
  return sum;
}

/** Ten steps, each moving the test's clock on as it runs. */
function* tenSteps(log: string[], tick: () => void): Steps<void> {
  for (let i = 0; i < 10; i++) {
    tick();
    log.push(`step ${i}`);
    yield;
  }
}

describe("steps run in slices", () => {
  it("gives what running every step at once gives", async () => {
    expect(runSteps(counted([], 5))).toBe(10);
    expect(await runInSlices(counted([], 5))).toBe(10);
    expect(await runInSlices(counted([], 0), 0)).toBe(0);
  });

  it("lets work waiting for the window run between slices", async () => {
    const log: string[] = [];
    const other = nextTask().then(() => log.push("other"));
    const built = runInSlices(counted(log, 3), 0);
    await Promise.all([other, built]);
    expect(log).toEqual(["step 0", "other", "step 1", "step 2"]);
  });

  // Each step moves a fake clock by its length; a slice may keep the window for 10 ms.
  it.each([
    { lengths: [1, 1, 1, 1], before: 4, why: "short steps share one slice" },
    { lengths: [6, 6, 6], before: 1, why: "a step as long as the last would overrun: handed back first" },
    { lengths: [1, 8, 1, 1, 1], before: 2, why: "a long step ends its slice before the next could overrun it" },
  ])("hands the window back in time: $why", async ({ lengths, before }) => {
    let clock = 0;
    const now = vi.spyOn(performance, "now").mockImplementation(() => clock);
    try {
      const log: string[] = [];
      function* timed(): Steps<void> {
        for (const [i, ms] of lengths.entries()) {
          clock += ms;
          log.push(`step ${i}`);
          yield;
        }
      }
      const other = nextTask().then(() => log.push("other"));
      await Promise.all([other, runInSlices(timed(), 10)]);
      expect(log.indexOf("other")).toBe(before);
    } finally {
      now.mockRestore();
    }
  });
});

test("work waits for a painted frame, or for a short wait when no frame comes", async () => {
  vi.useFakeTimers();
  const frames: FrameRequestCallback[] = [];
  const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
  try {
    let painted = false;
    void afterPaint().then(() => (painted = true));
    await vi.advanceTimersByTimeAsync(1);
    expect(painted).toBe(false);
    frames.shift()!(0);
    // In the task after the frame, without the clock moving.
    await nextTask();
    expect(painted).toBe(true);

    // A hidden window draws no frames: the build still starts.
    let waited = false;
    void afterPaint().then(() => (waited = true));
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_MS - 1);
    expect(waited).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(waited).toBe(true);
  } finally {
    raf.mockRestore();
    vi.useRealTimers();
  }
});

test("a frame drawn since work asked for its data is seen, and only once drawn", () => {
  const frames: FrameRequestCallback[] = [];
  const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
  try {
    const drawn = framePainted();
    expect(drawn()).toBe(false);
    frames.shift()!(0);
    expect(drawn()).toBe(true);
    // A check made afterwards waits for a frame of its own.
    expect(framePainted()()).toBe(false);
  } finally {
    raf.mockRestore();
  }
});

test("a build gone FRAME_DUE_MS without a painted frame waits for one before its next slice", async () => {
  // The frame the builds above asked for is painted first.
  await new Promise((painted) => requestAnimationFrame(painted));
  let clock = 0;
  const now = vi.spyOn(performance, "now").mockImplementation(() => clock);
  const frames: FrameRequestCallback[] = [];
  const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
  try {
    const log: string[] = [];
    const built = runInSlices(tenSteps(log, () => (clock += 10)), 10);
    // A frame is painted after the first step; the window then paints none while steps run.
    for (const paint of frames.splice(0)) paint(clock);
    for (let i = 0; i < 20; i++) await nextTask();
    expect(clock - 10).toBeGreaterThanOrEqual(FRAME_DUE_MS);
    expect(log).toHaveLength(Math.ceil(FRAME_DUE_MS / 10) + 1);
    for (const paint of frames.splice(0)) paint(clock);
    await built;
    expect(log).toHaveLength(10);
  } finally {
    raf.mockRestore();
    now.mockRestore();
  }
});

test("a build begun before any frame of its own was painted waits for one once the page has painted", async () => {
  let clock = 0;
  const now = vi.spyOn(performance, "now").mockImplementation(() => clock);
  const frames: FrameRequestCallback[] = [];
  const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
  vi.resetModules();
  try {
    const fresh = await import("./slices");
    // The page's first frame, painted before the build begins.
    for (const paint of frames.splice(0)) paint(clock);
    const log: string[] = [];
    // No frame is painted while the build runs: its slices ran ahead of every frame.
    const built = fresh.runInSlices(tenSteps(log, () => (clock += 10)), 10);
    for (let i = 0; i < 20; i++) await fresh.nextTask();
    expect(log).toHaveLength(Math.ceil(fresh.FRAME_DUE_MS / 10));
    for (const paint of frames.splice(0)) paint(clock);
    await built;
    expect(log).toHaveLength(10);
  } finally {
    raf.mockRestore();
    now.mockRestore();
  }
});

test("in the desktop window a step is a message the window posts itself, which the page's own listeners never hear", async () => {
  const w = window as unknown as { webkit?: unknown };
  w.webkit = {};
  // As WebKit delivers it: from this window, in a task of its own.
  const post = vi.spyOn(window, "postMessage").mockImplementation((data: unknown) => {
    setTimeout(() => window.dispatchEvent(new MessageEvent("message", { data, source: window })), 0);
  });
  const heard: unknown[] = [];
  const listen = (e: MessageEvent) => heard.push(e.data);
  vi.resetModules();
  try {
    const fresh = await import("./slices");
    window.addEventListener("message", listen);
    expect(await fresh.runInSlices(counted([], 5), 0)).toBe(10);
    expect(post).toHaveBeenCalled();
    expect(heard).toEqual([]);
  } finally {
    window.removeEventListener("message", listen);
    post.mockRestore();
    delete w.webkit;
  }
});
