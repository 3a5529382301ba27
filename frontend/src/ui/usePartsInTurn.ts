import { startTransition, useEffect, useState } from "react";
import { afterPaint } from "@/engines/slices";
import { useScreenBusy } from "./screenReady";

/**
 * How many of a screen's parts, counted from the top, it may draw. Drawn from figures just
 * built, a large screen laid out whole took one long commit and one long frame: its parts then
 * follow a commit each, every one once the frame that put the part above it on the page is
 * painted. A revisit, whose figures are all in memory when it mounts, draws every part at once.
 * The choice is made when the screen mounts and again when it turns to other figures (`figures`:
 * what they are of, such as a year or a member).
 *
 * `drawable`: whether each part has its figures. A part waits for the one above it to be drawn,
 * and the screen stays not ready while a part that could be drawn is still waiting its turn.
 */
export function usePartsInTurn(drawable: readonly boolean[], figures: string = ""): number {
  const count = drawable.length;
  const fromStart = drawable.every(Boolean) ? count : 1;
  const [turn, setTurn] = useState(() => ({ figures, allowed: fromStart }));
  let allowed = turn.allowed;
  if (turn.figures !== figures) {
    allowed = fromStart;
    setTurn({ figures, allowed });
  }
  const upperDrawn = drawable[allowed - 1] ?? true;
  const waiting = allowed < count && upperDrawn;
  useEffect(() => {
    if (!waiting) return;
    let live = true;
    void afterPaint().then(() => {
      if (live) startTransition(() => setTurn((t) => (t.figures === figures ? { figures, allowed: Math.max(t.allowed, allowed + 1) } : t)));
    });
    return () => {
      live = false;
    };
  }, [waiting, allowed, figures]);
  useScreenBusy(waiting);
  return allowed;
}
