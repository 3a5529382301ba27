import { useEffect, useState } from "react";

/** Rows a long table draws with the screen: more than a tall window shows below a page's head. */
export const FIRST_ROWS = 15;
/** Rows added in each later slice. */
export const MORE_ROWS = 60;
/** How long the rest waits after the screen is drawn, so the visit's first frames hold only what is in view. */
export const REST_AFTER_MS = 250;

/**
 * How many of a table's `total` rows to draw now. A long table (hundreds of holdings or
 * deposits) draws the rows a window can show with the screen, and the rest once the screen
 * is drawn, in slices after each painted frame, so a visit never holds the window for rows
 * out of view. `firstRows` lets a page share one screenful among several tables. A short table draws everything at once. Once grown, the count stays: sorting
 * and filtering draw every row as before.
 */
export function useRowsInSlices(total: number, firstRows = FIRST_ROWS): number {
  const [start] = useState(firstRows);
  const [limit, setLimit] = useState(firstRows);
  const done = limit >= total;
  const first = limit === start;
  useEffect(() => {
    if (done) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame: number | undefined;
    const grow = () => setLimit((n) => n + MORE_ROWS);
    // After a painted frame; without frames (a hidden window) the timer alone moves it on.
    const wait = first ? REST_AFTER_MS : 0;
    if (typeof requestAnimationFrame === "function") {
      let grown = false;
      const once = () => {
        if (grown) return;
        grown = true;
        grow();
      };
      frame = requestAnimationFrame(() => (timer = setTimeout(once, wait)));
      const fallback = setTimeout(once, wait + 100);
      return () => {
        cancelAnimationFrame(frame!);
        clearTimeout(timer);
        clearTimeout(fallback);
      };
    }
    timer = setTimeout(grow, wait);
    return () => clearTimeout(timer);
  }, [done, first, limit]);
  return Math.min(limit, total);
}
