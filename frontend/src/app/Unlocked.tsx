/**
 * The open ledger's application: its frame, routes and background work. Loaded as a chunk of
 * its own, so the lock screen's first paint never waits for code it does not show.
 */
import { ensureHistory } from "@/data/historyRebuild";
import { refreshPrices } from "@/data/priceRefresh";
import { AppProvider } from "@/state/AppContext";
import { BackgroundWork, type RefreshJobs } from "./BackgroundWork";
import { Frame } from "./Frame";
import { AppRoutes } from "./routes";

const MARKET_JOBS: RefreshJobs = {
  refreshPrices: () => refreshPrices(),
  checkHistory: async () => (await ensureHistory()) !== null,
};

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
