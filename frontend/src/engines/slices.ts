/**
 * Long builds written as steps (a generator that yields between holdings), run
 * either at once or in slices that hand the window back between them, so it
 * paints and answers clicks while a large ledger is worked through.
 */
export type Steps<T> = Generator<void, T, void>;

/**
 * How long one slice may keep the window before it is handed back. The window may run two slices
 * before it paints, and the first build after a start runs on code not yet compiled: short slices
 * keep a frame within reach of every step.
 */
export const SLICE_MS = 24;

/** Every step at once. */
export function runSteps<T>(steps: Steps<T>): T {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
  }
}

let channel: MessageChannel | null = null;
const waiting: Array<() => void> = [];
// Under node a listening port keeps the process alive: held only while a step waits.
type Held = { ref?: () => void; unref?: () => void };

/**
 * Resolves in a task of its own, after the window has had the chance to paint
 * and handle input. A message rather than a timer: timers are clamped, and a
 * test's fake clock does not hold it back.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof MessageChannel !== "function") {
      setTimeout(resolve, 0);
      return;
    }
    if (!channel) {
      channel = new MessageChannel();
      const port = channel.port1;
      port.onmessage = () => {
        waiting.shift()?.();
        if (!waiting.length) (port as unknown as Held).unref?.();
      };
    }
    if (!waiting.length) (channel.port1 as unknown as Held).ref?.();
    waiting.push(resolve);
    channel.port2.postMessage(null);
  });
}

/** The most a screen waits for a frame; a hidden window draws none. */
export const PAINT_WAIT_MS = 50;

/**
 * Resolves in a task of its own once the window has painted a frame (the new screen's frame and
 * its loading state), so the long work that follows does not hold that frame up; without frames
 * (a hidden window, a test page) after PAINT_WAIT_MS. The task is a message, as slices are: a
 * timer would wait until every slice queued is done.
 */
export function afterPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    if (typeof requestAnimationFrame !== "function") return;
    requestAnimationFrame(
      () =>
        void nextTask().then(() => {
          clearTimeout(timer);
          resolve();
        }),
    );
  });
}

/**
 * A check that turns true once the window has drawn a frame after it was made. Work that asked
 * for its data a frame or more ago has let its screen paint while the data was read, and need not
 * wait for another frame before it builds.
 */
export function framePainted(): () => boolean {
  let drawn = false;
  // The frame is painted right after its callbacks, before any later task looks.
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => (drawn = true));
  return () => drawn;
}

/**
 * How long a build may go on without the window having painted a frame. The window runs queued
 * tasks ahead of its frames: slices handed back with a message alone were seen running four in a
 * row, 100 ms and more without a frame.
 */
export const FRAME_DUE_MS = 48;

// The last frame painted while builds run (frames are watched only then), and whether one ever was.
const frames = { last: 0, seen: false, builds: 0, watching: false };

// The page's first frame counts as seen: a build begun before any frame of its own was painted
// (the first after a start or a reload, its slices queued ahead of every frame) would otherwise
// never find a frame due.
if (typeof requestAnimationFrame === "function") {
  requestAnimationFrame(() => {
    frames.seen = true;
  });
}

function watchFrame() {
  if (frames.watching || typeof requestAnimationFrame !== "function") return;
  frames.watching = true;
  requestAnimationFrame(() => {
    frames.watching = false;
    frames.seen = true;
    frames.last = performance.now();
    if (frames.builds > 0) watchFrame();
  });
}

/**
 * Frames are watched while a build runs: `due()` is true once none has been painted for
 * FRAME_DUE_MS. Where no frame is ever painted (a hidden window, a test page), it never is.
 */
function frameWatch(): { due: () => boolean; stop: () => void } {
  // Frames were not watched while no build ran: the first one is counted from here.
  if (frames.builds === 0) frames.last = performance.now();
  frames.builds += 1;
  watchFrame();
  return {
    due: () => frames.seen && performance.now() - frames.last >= FRAME_DUE_MS,
    stop: () => {
      frames.builds -= 1;
    },
  };
}

/**
 * The steps in slices of about `sliceMs`, each in a task of its own. A slice also ends before a
 * step that, as long as the longest step of this slice and the last, would carry it past its time.
 * When the window has gone FRAME_DUE_MS without a frame, the next slice waits for one.
 */
export async function runInSlices<T>(steps: Steps<T>, sliceMs = SLICE_MS): Promise<T> {
  const frames = frameWatch();
  try {
    return await sliced(steps, sliceMs, frames.due);
  } finally {
    frames.stop();
  }
}

async function sliced<T>(steps: Steps<T>, sliceMs: number, frameDue: () => boolean): Promise<T> {
  let start = performance.now();
  let longest = 0;
  let longestBefore = 0;
  for (;;) {
    const before = performance.now();
    const r = steps.next();
    if (r.done) return r.value;
    const now = performance.now();
    longest = Math.max(longest, now - before);
    if (now - start + Math.max(longest, longestBefore) >= sliceMs) {
      await (frameDue() ? afterPaint() : nextTask());
      start = performance.now();
      longestBefore = longest;
      longest = 0;
    }
  }
}
