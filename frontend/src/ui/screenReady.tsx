/**
 * Whether the screen on view is fully drawn: nothing on it shows a loading state and no query
 * it watches is still reading its first rows (a figure drawn from a query shows a placeholder
 * until then). The page area carries the answer as `data-ready`, so whoever waits for a screen
 * (the flows, the bench) waits for what a person sees, one marker for every screen.
 */
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { createContext, useContext, useEffect, useLayoutEffect, useState } from "react";

/** The loading states on view, counted; listeners hear every change. */
export class ScreenWork {
  private busy = 0;
  private readonly listeners = new Set<() => void>();
  get idle(): boolean {
    return this.busy === 0;
  }
  change(by: number) {
    this.busy += by;
    for (const l of this.listeners) l();
  }
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

export const ScreenWorkContext = createContext<ScreenWork | null>(null);

/** Holds the screen not ready while the caller is mounted and `busy`; outside a frame it does nothing. */
export function useScreenBusy(busy = true) {
  const work = useContext(ScreenWorkContext);
  // Counted in the commit that shows it, so the marker never reads "ready" over a loading state.
  useLayoutEffect(() => {
    if (!work || !busy) return;
    work.change(1);
    return () => work.change(-1);
  }, [work, busy]);
}

/** A query watched on view that has no rows yet and is reading them. */
function loadingQuery(client: QueryClient): boolean {
  return client
    .getQueryCache()
    .getAll()
    .some((q) => q.getObserversCount() > 0 && q.state.status === "pending" && q.state.fetchStatus !== "idle");
}

/**
 * True once `screen` has no loading state and no query loading, held so across a frame: a
 * query that a just-drawn figure enables starts in that frame, and is counted before the
 * screen is called ready. A new `screen` is not ready until it has been looked at afresh.
 */
export function useScreenReady(work: ScreenWork, screen: string): boolean {
  const client = useQueryClient();
  const [readyFor, setReadyFor] = useState<string | null>(null);
  useEffect(() => {
    let frame = 0;
    const quiet = () => work.idle && !loadingQuery(client);
    const check = () => {
      if (!quiet()) {
        cancelAnimationFrame(frame);
        frame = 0;
        setReadyFor(null);
        return;
      }
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setReadyFor(quiet() ? screen : null);
      });
    };
    const offWork = work.subscribe(check);
    const offCache = client.getQueryCache().subscribe(check);
    check();
    return () => {
      cancelAnimationFrame(frame);
      offWork();
      offCache();
    };
  }, [client, work, screen]);
  return readyFor === screen;
}
