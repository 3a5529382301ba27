/**
 * The root: asks the vault for its status and shows the lock screen or the
 * unlocked application. Locking empties the whole query cache, so no data
 * of the closed ledger stays in the page.
 */
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { lazy, startTransition, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { useLocation } from "react-router";
import { api, inShell, type VaultStatus } from "@/bridge";
import { firstRunUnfinished } from "@/data/records";
import { afterPaint } from "@/engines/slices";
import { LockScreen } from "@/pages/lock/LockScreen";
import { Loading, Logo, useToast, failureToast } from "@/ui";

export const DEV_START_COMMAND = "bash scripts/run.sh";

let unlockedCode: typeof import("./Unlocked") | undefined;
const loadUnlocked = () => import("./Unlocked").then((m) => (unlockedCode = m));
const LazyUnlocked = lazy(async () => ({ default: (await loadUnlocked()).Unlocked }));

/**
 * The open ledger's application, drawn at once when its code is in. Put off behind a loading
 * state, it would wait on: a screen revealed after a fallback is held until 300 ms after that
 * fallback appeared.
 */
function Unlocked({ lock }: { lock: () => Promise<void> }) {
  // Chosen once per mount: a switch from one to the other would mount the application afresh.
  const [Shown] = useState(() => unlockedCode?.Unlocked ?? LazyUnlocked);
  return (
    <Suspense fallback={<Loading />}>
      <Shown lock={lock} />
    </Suspense>
  );
}

const NO_LEDGER: VaultStatus = { exists: false, unlocked: false, data_dir: "" };

/** Said when the window had to load the page again because the page's process ended. */
export const WINDOW_RELOADED = "The window had to be reloaded because its page stopped working. Anything not yet saved was lost.";
// The window loads the page with this query after the page's process ended.
const RELOADED_QUERY = "reloaded";

export function OutsideShellNotice() {
  return (
    <div className="flex min-h-screen flex-col items-center justify-center gap-4 p-8 text-center">
      <Logo height={30} />
      <h1 className="text-xl font-semibold text-ink">Brisvale runs as a desktop app</h1>
      <p className="text-muted">
        Start it with <code className="font-mono text-ink-2">{DEV_START_COMMAND}</code>.
      </p>
    </div>
  );
}

/**
 * A ledger found open as the page starts (a reload): whether its first run was finished is asked at
 * once while the application's code loads, and once both are in, what the opening screen at
 * `pathname` is drawn from is asked for, before anything is drawn. Resolved once every row of it
 * has been asked for: the ledger then works on those reads while the page draws the application.
 * False when the first run was cut short: nothing of the ledger is read.
 */
export async function openFound(client: QueryClient, pathname: string): Promise<boolean> {
  const code = loadUnlocked().catch(() => undefined); // drawing the application loads it again and reports
  if (await firstRunUnfinished()) return false;
  const m = await code;
  if (m) await Promise.all([m.openAhead(client, pathname), m.preloadScreen(pathname).catch(() => undefined)]);
  return true;
}

/** The vault's status as the page started and, for a ledger found open, its opening already under way. */
export interface PageStart {
  status?: VaultStatus;
  opening?: Promise<boolean>;
}

/**
 * Asked before React draws anything: the status decides the first screen, and a ledger found open
 * has its reads asked for while the page's first render runs. A locked vault reads nothing.
 */
export async function startPage(client: QueryClient, pathname: string): Promise<PageStart> {
  if (!inShell()) return {};
  const status = await api.status().catch(() => undefined);
  return { status, opening: status?.unlocked ? openFound(client, pathname) : undefined };
}

/**
 * `firstStatus`: the vault's status as the page started, asked before the first render so the
 * first screen drawn is the right one; without it the root asks for itself. `opening`: the opening
 * of a ledger found open that `startPage` began, taken instead of checking and reading afresh.
 */
export function App({ firstStatus, opening: begun }: { firstStatus?: VaultStatus; opening?: Promise<boolean> } = {}) {
  const client = useQueryClient();
  const toast = useToast();
  const [status, setStatus] = useState<VaultStatus | null>(firstStatus ?? null);
  // A ledger found open (the page reloaded) is shown only once it is known not to be one whose
  // first run was cut short; an unlock through the lock screen has asked that already.
  const [setupChecked, setSetupChecked] = useState(false);
  // The screen the application opens on: the address as the ledger opens.
  const { pathname } = useLocation();
  const opening = useRef(pathname);
  opening.current = pathname;
  const setupFound = useCallback((begun: boolean) => {
    if (begun) {
      startTransition(() => setSetupChecked(true));
      return;
    }
    // The application's code and its first screen's are in before it is drawn, so both draw at
    // once, as a transition: its first render, on code that has not run yet, gives the window
    // back between its parts. A chunk that failed is loaded again, and reported, when it is drawn.
    void loadUnlocked()
      .then((m) => {
        void m.openAhead(client, opening.current);
        return m.preloadScreen(opening.current);
      })
      .catch(() => undefined)
      .finally(() => startTransition(() => setSetupChecked(true)));
  }, [client]);

  const refreshStatus = useCallback(async () => {
    try {
      setStatus(await api.status());
    } catch {
      setStatus(NO_LEDGER);
    }
  }, []);

  // Said once, then taken off the address so a later reload of the page's own says nothing.
  useEffect(() => {
    const query = new URLSearchParams(window.location.search);
    if (!query.has(RELOADED_QUERY)) return;
    window.history.replaceState(window.history.state, "", window.location.pathname + window.location.hash);
    toast(WINDOW_RELOADED, "err");
  }, [toast]);

  const askedFirst = firstStatus !== undefined;
  useEffect(() => {
    if (inShell() && !askedFirst) void refreshStatus();
  }, [refreshStatus, askedFirst]);

  // Once the lock screen is painted, the application's code loads behind it, ready for the
  // unlock, and then the code of the screen it will open on, a frame later; parsing either
  // before that frame would hold the lock screen back. A ledger found open (the page reloaded)
  // loads both at once, while its setup is checked.
  const locked = status !== null && !status.unlocked;
  const foundOpen = status?.unlocked === true;
  useEffect(() => {
    if (!locked && !foundOpen) return;
    let live = true;
    const load = async () => {
      if (locked) await afterPaint();
      if (!live) return;
      const m = await loadUnlocked();
      if (locked) await afterPaint();
      if (live) await m.preloadScreen(opening.current);
    };
    load().catch(() => undefined); // drawing the screen loads it again and reports what went wrong
    return () => {
      live = false;
    };
  }, [locked, foundOpen]);

  // The status that brings the application on screen is asked for first; what its first screen
  // is drawn from follows at once and travels while the application draws (its code is loaded
  // by now, behind the lock screen).
  const unlocked = useCallback(async () => {
    setSetupChecked(true);
    const shown = refreshStatus();
    await loadUnlocked().then(
      (m) => void m.openAhead(client, opening.current),
      () => undefined, // drawing the application reports it
    );
    await shown;
  }, [client, refreshStatus]);

  const lock = useCallback(async () => {
    try {
      await api.lock();
    } catch (e) {
      // Even when the vault refuses, nothing of the ledger stays on screen.
      client.clear();
      setStatus((s) => ({ ...(s ?? NO_LEDGER), exists: true, unlocked: false }));
      toast(...failureToast(e));
      return;
    }
    client.clear();
    await refreshStatus();
  }, [client, refreshStatus, toast]);

  if (!inShell()) return <OutsideShellNotice />;
  if (!status) return <Loading />;
  if (status.unlocked && !setupChecked) return <SetupCheck onChecked={setupFound} lock={lock} begun={begun} />;
  if (status.unlocked) {
    return <Unlocked lock={lock} />;
  }
  return <LockScreen exists={status.exists} interrupted={status.interrupted_swap} onUnlocked={unlocked} />;
}

/**
 * Locks a ledger whose first run was cut short, so that its password takes it through the setup
 * again. `begun`: the opening of the ledger found open as the page started, which has asked that.
 * Drawn only for that ledger: any later one opens through the lock screen, which asks for itself.
 */
function SetupCheck({ onChecked, lock, begun }: { onChecked: (begun: boolean) => void; lock: () => Promise<void>; begun?: Promise<boolean> }) {
  useEffect(() => {
    let live = true;
    const finished = begun ?? firstRunUnfinished().then((unfinished) => !unfinished);
    void finished.then((fine) => {
      if (!live) return;
      if (!fine) void lock();
      else onChecked(begun !== undefined);
    });
    return () => {
      live = false;
    };
  }, [onChecked, lock, begun]);
  return <Loading />;
}
