import { useEffect, useState } from "react";

/** Rows a long table draws with the screen's first frame: more than a tall window shows. */
export const FIRST_ROWS = 30;
/** Rows added in each later slice. */
export const MORE_ROWS = 60;

/**
 * How many of a table's `total` rows to draw now. A long table (hundreds of holdings or
 * deposits) draws its first rows with the screen and the rest in slices after each painted
 * frame, so a visit shows the screen at once and never holds the window for the whole table.
 * A short table draws everything at once. Once grown, the count stays: sorting and filtering
 * draw every row as before.
 */
export function useRowsInSlices(total: number): number {
  const [limit, setLimit] = useState(FIRST_ROWS);
  const done = limit >= total;
  useEffect(() => {
    if (done) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let grown = false;
    const grow = () => {
      if (grown) return;
      grown = true;
      setLimit((n) => n + MORE_ROWS);
    };
    // After the frame is painted; without frames (a hidden window) a timer still moves it on.
    const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(() => (timer = setTimeout(grow, 0))) : undefined;
    const fallback = setTimeout(grow, 100);
    return () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
      clearTimeout(timer);
      clearTimeout(fallback);
    };
  }, [done, limit]);
  return Math.min(limit, total);
}
