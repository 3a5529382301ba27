/** A bonus or split the market's history shows and the ledger lacks, with the units to add in one click. */
import { useState } from "react";
import { jsonPath, jsonSet } from "@/data/jsonEdit";
import { addTransaction, type TransactionRow } from "@/data/records";
import type { LedgerTxn } from "@/engines/corporateActions";
import { todayIso } from "@/engines/dates";
import { fmtDate } from "@/engines/dates";
import { ratioText, splitCandidates, splitKey } from "@/engines/holdingNotices";
import { fmtNum } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Button, useToast, failureToast } from "@/ui";
import { NoticeBox } from "./NoticeBox";
import { useDismissedSplits, useDividendHistory, useHoldingSeries } from "./panelQueries";

export function SplitNotice({ position, transactions, onChanged }: { position: Position; transactions: ReadonlyArray<TransactionRow>; onChanged: () => void | Promise<void> }) {
  const inst = position.instrument;
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const history = useDividendHistory(inst.symbol);
  const weekly = useHoldingSeries(inst.kind, inst.amfi_code as string | null, inst.symbol);
  const dismissed = useDismissedSplits();
  if (!inst.symbol || !transactions.length || !history.data || !weekly.data || !dismissed.data) return null;

  const candidates = splitCandidates(transactions as ReadonlyArray<LedgerTxn>, history.data.splits, weekly.data, todayIso()).filter(
    (c) => !dismissed.data.has(splitKey(inst.id, position.memberId, c.date)),
  );
  if (!candidates.length) return null;
  const c = candidates[0];
  const noun = inst.kind === "etf" ? "units" : "shares";

  const notNeeded = async () => {
    try {
      await jsonSet({ setting: "splits_dismissed" }, jsonPath("#"), splitKey(inst.id, position.memberId, c.date));
      await dismissed.refetch();
    } catch (e) {
      toast(...failureToast(e));
    }
  };
  const add = async () => {
    setBusy(true);
    try {
      await addTransaction({
        instrument_id: inst.id,
        member_id: position.memberId,
        folio: position.folio,
        date: c.date,
        type: "bonus",
        units: c.units,
        price: null,
        amount: 0,
        note: `${ratioText(c.ratio)} (from Yahoo)`,
      });
      toast(`Added ${fmtNum(c.units, 0)} bonus ${noun}`);
      await onChanged();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <NoticeBox
      label="Bonus or split"
      actions={
        <>
          <Button size="sm" variant="outline" onClick={() => void notNeeded()}>
            Not needed
          </Button>
          <Button size="sm" variant="primary" loading={busy} onClick={() => void add()}>
            Add {fmtNum(c.units, 0)} {noun}
          </Button>
        </>
      }
    >
      {fmtDate(c.date)}: {ratioText(c.ratio)}. You held {fmtNum(c.heldBefore, 0)} {noun} then and the ledger has no bonus entry, so this holding is counted at{" "}
      {fmtNum(c.heldBefore, 0)} where it should be {fmtNum(c.heldBefore + c.units, 0)}.{candidates.length > 1 ? ` ${candidates.length - 1} more after it.` : ""}
    </NoticeBox>
  );
}
