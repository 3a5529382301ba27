/**
 * The open ledger's application: its frame, routes and background work. Loaded as a chunk of
 * its own, so the lock screen's first paint never waits for code it does not show.
 */
import { ensureHistory } from "@/data/historyRebuild";
import { transactionsAsked } from "@/data/portfolio";
import { refreshPrices } from "@/data/priceRefresh";
import type { QueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { AppProvider, readMember } from "@/state/AppContext";
import { readCashSourcesAhead, sharedHistory, sharedLedger } from "@/state/portfolioQueries";
import { readKeptOverviewAhead } from "@/pages/overview/keptOverview";
import { readWealthGrowthAhead } from "@/pages/reports/wealthGrowthKept";
import { readCashFlowAhead } from "@/pages/cashflow/cashFlowKept";
import { BackgroundWork, type RefreshJobs } from "./BackgroundWork";
import { Frame } from "./Frame";
import { readKeptSidebarAhead } from "./keptSidebar";
import { AppRoutes, preloadScreen, preloadScreens, screenReads } from "./routes";

export { preloadScreen };

const MARKET_JOBS: RefreshJobs = {
  refreshPrices: () => refreshPrices(),
  checkHistory: async () => (await ensureHistory()) !== null,
};

/**
 * Starts what the screen at `pathname` is drawn from the moment the ledger opens: its code, the
 * whole ledger's read when it shows the portfolio and, when it draws growth, the dated history's
 * with it. Both travel while the application draws its frame, and the screen joins them. The
 * ledger answers one read at a time: asked together, the history is read while the ledger's
 * replies are taken apart and both are in well before the history asked after the ledger would
 * be, which the growth tracks wait for. A screen that shows nothing of the portfolio reads none
 * of it ahead.
 *
 * Resolves once the ledger has been asked for every row the screen reads ahead: the transactions
 * are asked for only once the ledger says where each piece starts, and work that holds the window
 * before then (the application's first render) leaves the ledger idle until it ends. A screen
 * drawn from figures kept in the ledger (the Overview, Wealth growth, Cash flow) resolves as soon
 * as they are found: it is drawn from them, not from the rows.
 */
export function openAhead(client: QueryClient, pathname: string): Promise<void> {
  // Drawing the screen loads it again, or reads again, and shows what went wrong.
  const failed = () => undefined;
  void preloadScreen(pathname).catch(failed);
  // Every screen shows the sidebar: its kept counts go ahead of whatever the screen reads.
  readKeptSidebarAhead(client);
  const reads = screenReads(pathname);
  if (reads === "none") return Promise.resolve();
  const asked = transactionsAsked();
  const history = () => void sharedHistory(client).catch(failed);
  let ledger: Promise<unknown>;
  // A screen drawn from its kept figures waits for none of the ledger's rows.
  let drawnKept: Promise<void> = NEVER;
  const keptFound = (found: Promise<unknown>) => found.then((kept) => (kept ? undefined : NEVER), () => NEVER);
  if (pathname === "/") {
    // Asked before the ledger, which answers one read at a time: the Overview is drawn from the
    // figures kept in it and the model, with this year's sources, while the history (which only
    // its live figures need) is read once they are drawn, or at once when none are kept.
    const kept = readKeptOverviewAhead(client);
    ledger = sharedLedger(client);
    readCashSourcesAhead(client, readMember()).catch(failed);
    kept.then((figures) => figures || history(), history);
    drawnKept = keptFound(kept);
  } else {
    // Wealth growth and Cash flow ask for theirs before the ledger too, and read the history at
    // once: their live figures replace the kept ones as soon as the tracks are in.
    if (pathname === "/reports") drawnKept = keptFound(readWealthGrowthAhead(client));
    else if (pathname === "/cashflow") drawnKept = keptFound(readCashFlowAhead(client));
    ledger = sharedLedger(client);
    if (reads === "growth") history();
  }
  // A read that ends before it asks for its transactions (a failure) asks for nothing more.
  const ended = ledger.then(failed, failed);
  return Promise.race([asked, ended, drawnKept]);
}

const NEVER = new Promise<void>(() => {});

/** A promise kept once, resolved by the call beside it. */
function once(): { done: Promise<void>; resolve: () => void } {
  let resolve = () => {};
  const done = new Promise<void>((r) => (resolve = r));
  return { done, resolve };
}

export function Unlocked({ lock }: { lock: () => Promise<void> }) {
  // The first screen drawn ready: the background work and the other screens' code wait for it,
  // so nothing but the screen asked for is in its way.
  const [firstScreen] = useState(once);
  useEffect(() => {
    let live = true;
    void firstScreen.done.then(() => preloadScreens(() => live));
    return () => {
      live = false;
    };
  }, [firstScreen]);
  return (
    <AppProvider lock={lock}>
      <BackgroundWork lock={lock} jobs={MARKET_JOBS} after={firstScreen.done} />
      <Frame onReady={firstScreen.resolve}>
        <AppRoutes />
      </Frame>
    </AppProvider>
  );
}
