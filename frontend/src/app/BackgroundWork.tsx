/**
 * Work that runs while the ledger is open: the periodic price and history
 * refresh, and the idle lock. Mounted only while unlocked, so both
 * settings are read again at every unlock.
 */
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { getSetting } from "@/bridge";
import { todayIso } from "@/engines/dates";
import { afterPaint } from "@/engines/slices";

export const DEFAULT_REFRESH_MINUTES = 15;
export const DEFAULT_AUTOLOCK_MINUTES = 10;
export const IDLE_CHECK_MS = 15_000;

// Browser timers hold at most 2^31 − 1 ms; a longer delay fires at once and
// would refresh back to back. Below a minute the market services would be
// hammered. Keep the period inside both.
const MIN_REFRESH_MS = 60_000;
const MAX_TIMER_MS = 2 ** 31 - 1;

/** Milliseconds between refreshes for a stored `refresh_minutes`. */
export function refreshPeriodMs(stored: string | null): number {
  const minutes = Number(stored ?? "");
  const usable = Number.isFinite(minutes) && minutes > 0 ? minutes : DEFAULT_REFRESH_MINUTES;
  return Math.min(MAX_TIMER_MS, Math.max(MIN_REFRESH_MS, usable * 60_000));
}

/** Idle minutes before locking for a stored `autolock_minutes`; 0 or less, or not a number, never locks. */
export function autolockMinutes(stored: string | null): number {
  if (stored === null) return DEFAULT_AUTOLOCK_MINUTES;
  const n = Number(stored);
  return Number.isNaN(n) ? 0 : n;
}

/**
 * The first refresh waits for the screen opened at the unlock to read its rows and build its
 * figures: both go through the one bridge, and the prices the refresh writes make every figure
 * build again. It waits at most this long.
 */
export const FIRST_REFRESH_WAIT_MS = 3_000;

/** Resolves once the queries that started have all finished, or after `capMs`, or at once when `signal` aborts. */
export function afterOpeningReads(client: QueryClient, capMs: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    let seen = client.isFetching() > 0;
    const timer = setTimeout(() => finish(), capMs);
    signal?.addEventListener("abort", () => finish(), { once: true });
    const unsubscribe = client.getQueryCache().subscribe(() => {
      if (client.isFetching() > 0) seen = true;
      else if (seen) finish();
    });
    function finish() {
      clearTimeout(timer);
      unsubscribe();
      resolve();
    }
  });
}

export interface RefreshJobs {
  /** The price refresh (single-flight: a call while one runs joins it). */
  refreshPrices?: () => Promise<unknown>;
  /** The history check; resolves true when it rebuilt something. */
  checkHistory?: () => Promise<boolean>;
}

/**
 * `after`: what the first refresh waits for before it looks at the opening reads (the first
 * screen drawn ready): until then it would only be in the screen's way.
 */
export function BackgroundWork({ lock, jobs = {}, after }: { lock: () => unknown; jobs?: RefreshJobs; after?: Promise<void> }) {
  const client = useQueryClient();
  const { refreshPrices, checkHistory } = jobs;

  useEffect(() => {
    if (!refreshPrices && !checkHistory) return;
    let mounted = true;
    let timer: ReturnType<typeof setInterval> | undefined;
    const stalePortfolio = () => client.invalidateQueries({ queryKey: ["portfolio"] });
    // What a refresh writes marks stale what was read from it, and a run that changed nothing
    // leaves every figure as it is. The figures are as of a day, so they go stale when it turns.
    let day = todayIso();

    const refreshOnce = async () => {
      try {
        await refreshPrices?.();
      } catch {
        /* the price refresh records its own failure for display */
      }
      if (!mounted) return;
      if (todayIso() !== day) {
        day = todayIso();
        await stalePortfolio();
      }
      try {
        if ((await checkHistory?.()) && mounted) await stalePortfolio();
      } catch {
        /* likewise for the history check */
      }
    };

    const leaving = new AbortController();
    // Once the first screen is drawn, the reads it set off (the sidebar's figures, asked a frame
    // after it) are let finish, and the refresh starts as soon as nothing is reading.
    const opened = after
      ? after
          .then(afterPaint)
          .then(afterPaint)
          .then(() => (client.isFetching() > 0 ? afterOpeningReads(client, FIRST_REFRESH_WAIT_MS, leaving.signal) : undefined))
      : afterOpeningReads(client, FIRST_REFRESH_WAIT_MS, leaving.signal);
    void opened.then(async () => {
      if (!mounted) return;
      const [stored] = await Promise.all([getSetting("refresh_minutes").catch(() => null), opened]);
      if (!mounted) return;
      void refreshOnce();
      timer = setInterval(() => void refreshOnce(), refreshPeriodMs(stored));
    });
    return () => {
      mounted = false;
      leaving.abort();
      if (timer !== undefined) clearInterval(timer);
    };
  }, [client, refreshPrices, checkHistory, after]);

  useEffect(() => {
    let lastActivity = Date.now();
    let limit = DEFAULT_AUTOLOCK_MINUTES;
    let mounted = true;
    getSetting("autolock_minutes").then(
      (stored) => {
        if (mounted) limit = autolockMinutes(stored);
      },
      () => {
        /* keep the default */
      },
    );
    const touch = () => {
      lastActivity = Date.now();
    };
    const events = ["mousemove", "keydown", "mousedown", "wheel"] as const;
    for (const e of events) window.addEventListener(e, touch, { passive: true });
    let locking = false;
    const timer = setInterval(() => {
      if (locking || !(limit > 0) || Date.now() - lastActivity <= limit * 60_000) return;
      // Locking may wait on the final cloud backup; do not ask twice meanwhile.
      locking = true;
      Promise.resolve()
        .then(lock)
        .catch(() => undefined)
        .finally(() => {
          locking = false;
        });
    }, IDLE_CHECK_MS);
    return () => {
      mounted = false;
      for (const e of events) window.removeEventListener(e, touch);
      clearInterval(timer);
    };
  }, [lock]);

  return null;
}
