import { useEffect, useState } from "react";

/** Rows a long table draws with the screen: more than a tall window shows below a page's head. */
export const FIRST_ROWS = 15;
/** Rows added in each later slice. */
export const MORE_ROWS = 20;
/** How long the rest waits after the screen is drawn, so the visit's first frames hold only what is in view. */
export const REST_AFTER_MS = 250;

// Slices of every table on the page take turns, one per painted frame, so no frame waits for
// several tables at once and a click lands between two slices.
const waiting: Array<() => void> = [];
// The frame and timer that run the next slice; both are dropped once no table waits, so a
// screen left before its tables are drawn leaves nothing behind to run.
let frame: number | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;

function stop() {
  if (frame !== null && typeof cancelAnimationFrame === "function") cancelAnimationFrame(frame);
  if (timer !== null) clearTimeout(timer);
  frame = timer = null;
}

function pump() {
  if (timer !== null || !waiting.length) return;
  const run = () => {
    stop();
    waiting.shift()?.();
    pump();
  };
  // After a painted frame; without frames (a hidden window) the timer alone moves it on.
  if (typeof requestAnimationFrame === "function")
    frame = requestAnimationFrame(() => {
      frame = null;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(run, 0);
    });
  timer = setTimeout(run, 100);
}

function nextSlice(grow: () => void): () => void {
  waiting.push(grow);
  pump();
  return () => {
    const i = waiting.indexOf(grow);
    if (i >= 0) waiting.splice(i, 1);
    if (!waiting.length) stop();
  };
}

/**
 * How many of a table's `total` rows to draw now. A long table draws the rows a window can
 * show with the screen, and the rest once the screen is drawn, in slices after painted
 * frames, so a visit never holds the window for rows out of view. A short table draws
 * everything at once. Once grown, the count stays: sorting and
 * filtering draw every row as before. `firstRows` lets a page share one screenful among
 * several tables.
 */
export function useRowsInSlices(total: number, firstRows = FIRST_ROWS): number {
  const [start] = useState(firstRows);
  const [limit, setLimit] = useState(firstRows);
  const done = limit >= total;
  const first = limit === start;
  useEffect(() => {
    if (done) return;
    let cancel = () => {};
    const timer = setTimeout(() => {
      cancel = nextSlice(() => setLimit((n) => n + MORE_ROWS));
    }, first ? REST_AFTER_MS : 0);
    return () => {
      clearTimeout(timer);
      cancel();
    };
  }, [done, first, limit]);
  return Math.min(limit, total);
}

/**
 * False while a screen is first drawn, true once it has been: for a part below the fold (a
 * holding's transactions) that can follow the screen, in its turn with the tables' slices.
 */
export function useDrawnAfterScreen(): boolean {
  return useRowsInSlices(1, 0) > 0;
}
