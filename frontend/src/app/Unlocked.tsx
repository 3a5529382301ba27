/**
 * The open ledger's application: its frame, routes and background work. Loaded as a chunk of
 * its own, so the lock screen's first paint never waits for code it does not show.
 */
import { ensureHistory } from "@/data/historyRebuild";
import { refreshPrices } from "@/data/priceRefresh";
import type { QueryClient } from "@tanstack/react-query";
import { AppProvider } from "@/state/AppContext";
import { sharedLedger } from "@/state/portfolioQueries";
import { BackgroundWork, type RefreshJobs } from "./BackgroundWork";
import { Frame } from "./Frame";
import { AppRoutes } from "./routes";

const MARKET_JOBS: RefreshJobs = {
  refreshPrices: () => refreshPrices(),
  checkHistory: async () => (await ensureHistory()) !== null,
};

/**
 * Starts the whole ledger's read the moment the ledger opens: it travels while the application
 * draws its frame, and the first screen that asks for it joins the read under way.
 */
export function readLedgerAhead(client: QueryClient) {
  sharedLedger(client).catch(() => {
    // The screen that asks for the ledger reads it again and shows what went wrong.
  });
}

export function Unlocked({ lock }: { lock: () => Promise<void> }) {
  return (
    <AppProvider lock={lock}>
      <BackgroundWork lock={lock} jobs={MARKET_JOBS} />
      <Frame>
        <AppRoutes />
      </Frame>
    </AppProvider>
  );
}
