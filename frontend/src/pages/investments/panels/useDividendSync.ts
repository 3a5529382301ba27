/**
 * Keeps a holding's synced dividends in step with the service's history
 * whenever the card sees new rows or a new history. The sync's own refresh
 * brings new rows, so it runs again on them; those rows are already in
 * step, so that run writes nothing and says nothing.
 */
import { useEffect, useRef, useState } from "react";
import { dismissedDividends, syncHoldingDividends } from "@/data/corporateActions";
import type { DividendHistory } from "@/data/market";
import type { TransactionRow } from "@/data/records";
import { useToast, failureToast } from "@/ui";

export function dividendsUpdatedText(r: { added: number; changed: number }): string | null {
  const parts = [r.added ? `${r.added} added` : "", r.changed ? `${r.changed} recalculated` : ""].filter(Boolean);
  return parts.length ? `Dividends updated from Yahoo: ${parts.join(", ")}` : null;
}

export function useDividendSync(
  instrumentId: number,
  memberId: number,
  transactions: ReadonlyArray<TransactionRow>,
  history: DividendHistory | undefined,
  onChanged: () => void | Promise<void>,
) {
  const toast = useToast();
  const [running, setRunning] = useState(false);
  const done = useRef<{ history: DividendHistory; transactions: ReadonlyArray<TransactionRow> } | null>(null);

  useEffect(() => {
    if (!history || !transactions.length || running) return;
    if (done.current && done.current.history === history && done.current.transactions === transactions) return;
    done.current = { history, transactions };
    setRunning(true);
    void (async () => {
      try {
        const result = await syncHoldingDividends(instrumentId, memberId, transactions, history, await dismissedDividends());
        const text = dividendsUpdatedText(result);
        if (text) {
          toast(text);
          await onChanged();
        }
      } catch (e) {
        toast(...failureToast(e));
      } finally {
        setRunning(false);
      }
    })();
  }, [instrumentId, memberId, transactions, history, running, onChanged, toast]);
}
