import { startTransition, useEffect, useRef, useState } from "react";
import { runInSlices, runSteps, type Steps } from "@/engines/slices";

type Built = { done: true; value: unknown } | { done: false; running: Promise<unknown> } | { done: false; failed: true };

// Kept beside the load they come from (a model): a new load builds afresh, and the old results
// go with it.
const kept = new WeakMap<object, Map<string, Built>>();

function entry(source: object, key: string): Built | undefined {
  return kept.get(source)?.get(key);
}

function keep(source: object, key: string, built: Built) {
  let byKey = kept.get(source);
  if (!byKey) kept.set(source, (byKey = new Map()));
  byKey.set(key, built);
}

/**
 * A figure worked out from a loaded `source` (a model) that takes long enough to hold the window:
 * built in slices that give the window back, once per source and `key`, and kept beside the
 * source. Undefined while it is first built (the screen shows its loading state, which holds it
 * not ready); a revisit or a redraw finds it at once, and a screen whose source is loaded again
 * (after a write) keeps the figure it shows, and with it its own state, until the new one is in.
 * `steps` must give the same figure for the same source and key. A build that fails is done
 * again at once in the render, so the failure reaches the screen's boundary as it would without
 * slices. No source: nothing to build.
 */
export function useBuiltInSlices<T>(source: object | undefined, key: string, steps: () => Steps<T>): T | undefined {
  const [, setBuilt] = useState(0);
  const shown = useRef<{ key: string; value: T } | null>(null);
  const found = source ? entry(source, key) : undefined;
  const waiting = !!source && !found?.done && !(found && "failed" in found);
  useEffect(() => {
    if (!source || !waiting) return;
    let live = true;
    let have = entry(source, key);
    if (!have) {
      const running = runInSlices(steps()).then(
        (value) => keep(source, key, { done: true, value }),
        () => keep(source, key, { done: false, failed: true }),
      );
      keep(source, key, (have = { done: false, running }));
    }
    if (!have.done && "running" in have) {
      // Drawn as a transition, as the screen's first render is: the render the figure brings
      // gives the window back between its parts.
      void have.running.then(() => {
        if (live) startTransition(() => setBuilt((n) => n + 1));
      });
    }
    return () => {
      live = false;
    };
    // `steps` is the same figure for the same source and key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, key, waiting]);
  if (!source) return undefined;
  if (found?.done) {
    shown.current = { key, value: found.value as T };
    return found.value as T;
  }
  if (found && "failed" in found) return runSteps(steps());
  return shown.current?.key === key ? shown.current.value : undefined;
}
