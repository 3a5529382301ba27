/**
 * Whether the screen on view is fully drawn: nothing on it shows a loading state and no query
 * it watches is still reading its first rows (a figure drawn from a query shows a placeholder
 * until then). The page area carries the answer as `data-ready`, so whoever waits for a screen
 * (the flows, the bench) waits for what a person sees, one marker for every screen.
 */
import { hashKey, useQueryClient, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { createContext, useContext, useEffect, useLayoutEffect, useState } from "react";

/** The loading states on view, counted, and the watchers beside the screen; listeners hear every change. */
export class ScreenWork {
  private busy = 0;
  private readonly beside = new Map<string, number>();
  private readonly listeners = new Set<() => void>();
  get idle(): boolean {
    return this.busy === 0;
  }
  change(by: number) {
    this.busy += by;
    this.tell();
  }
  /** Counts a watcher of the query `hash` that stands beside the screen; the returned call takes it back. */
  watchBeside(hash: string): () => void {
    this.beside.set(hash, this.watchedBeside(hash) + 1);
    this.tell();
    return () => {
      const left = this.watchedBeside(hash) - 1;
      if (left > 0) this.beside.set(hash, left);
      else this.beside.delete(hash);
      this.tell();
    };
  }
  /** How many of the query's watchers stand beside the screen. */
  watchedBeside(hash: string): number {
    return this.beside.get(hash) ?? 0;
  }
  private tell() {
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

/**
 * The queries under `keys`, watched by the caller, stand beside the screen (the frame's own
 * figures, drawn whatever the screen): their first read holds the screen's marker only when the
 * screen watches them too. Registered in the commit that mounts the caller, before its queries
 * start.
 */
export function useBesideScreen(keys: readonly QueryKey[]) {
  const work = useContext(ScreenWorkContext);
  const hashes = JSON.stringify(keys.map((k) => hashKey(k)));
  useLayoutEffect(() => {
    if (!work) return;
    const taken = (JSON.parse(hashes) as string[]).map((h) => work.watchBeside(h));
    return () => taken.forEach((giveBack) => giveBack());
  }, [work, hashes]);
}

/** A query the screen watches that has no rows yet and is reading them. */
function loadingQuery(client: QueryClient, work: ScreenWork): boolean {
  return client
    .getQueryCache()
    .getAll()
    .some((q) => q.getObserversCount() > work.watchedBeside(q.queryHash) && q.state.status === "pending" && q.state.fetchStatus !== "idle");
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
    const quiet = () => work.idle && !loadingQuery(client, work);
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
