/** The price status button and the one refresh every screen's button runs. */
import { AlertTriangle } from "lucide-react";
import { useCallback, useState } from "react";
import { refreshPrices } from "@/data/priceRefresh";
import { useInvalidateAll } from "@/state/AppContext";
import type { PortfolioModel } from "@/engines/portfolio";
import { cx, useToast, failureToast } from "@/ui";
import { priceStatusText, refreshToast } from "./priceStatus";

export interface PriceRefresh {
  run: () => Promise<void>;
  running: boolean;
}

/** Refreshes prices (the scheme list forced), marks every query stale and says how it went. */
export function useRefreshPrices(): PriceRefresh {
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const [running, setRunning] = useState(false);
  const run = useCallback(async () => {
    setRunning(true);
    try {
      const result = await refreshPrices({ forceAmfi: true });
      await invalidate();
      const t = refreshToast(result);
      toast(t.text, t.tone, t.detail);
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setRunning(false);
    }
  }, [invalidate, toast]);
  return { run, running };
}

export function PriceStatus({
  model,
  refresh,
}: {
  model: Pick<PortfolioModel, "pricesUpdatedAt" | "refreshIssues" | "lastPriceDate">;
  refresh: PriceRefresh;
}) {
  const s = priceStatusText({
    updatedAt: model.pricesUpdatedAt,
    refreshIssues: model.refreshIssues,
    lastPriceDate: model.lastPriceDate,
    running: refresh.running,
  });
  return (
    <button
      type="button"
      title={s.title}
      disabled={refresh.running}
      onClick={() => void refresh.run()}
      data-testid="price-status"
      className="rounded-md px-2 py-1 text-right text-[12.5px] leading-tight text-muted hover:bg-sunken disabled:cursor-wait"
    >
      <span className={cx("flex items-center justify-end gap-1", s.warn && "text-warning")}>
        {s.warn && <AlertTriangle aria-hidden className="size-3.5" />}
        {s.lead}
        {s.strong && <b className="font-semibold">{s.strong}</b>}
      </span>
      {s.issue && <span className="block text-warning">{s.issue}</span>}
      {s.latestClose && <span className="block text-faint">{s.latestClose}</span>}
    </button>
  );
}
