/** A recent move to a new trading code, shown for 60 days with a way back. */
import { useState } from "react";
import { undoSymbolSwitch } from "@/data/corporateActions";
import { exchangeCode, lastSymbolSwitch } from "@/engines/corporateActions";
import { daysBetween, fmtDate, todayIso } from "@/engines/dates";
import { Button, useToast, failureToast } from "@/ui";
import { NoticeBox } from "./NoticeBox";

const SHOWN_DAYS = 60;
const FOUND_BY: Readonly<Record<string, string>> = {
  isin: "Found by its ISIN in NSE's list of listed shares.",
  change: "Found in NSE's list of code changes.",
  manual: "Set by you.",
};

export function SymbolSwitchNotice({ instrument, onChanged }: { instrument: { id: number; name: string; symbol: string | null; data?: unknown }; onChanged: () => void | Promise<void> }) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const sw = lastSymbolSwitch(instrument);
  if (!sw || !sw.switched_at || daysBetween(sw.switched_at.slice(0, 10), todayIso()) > SHOWN_DAYS) return null;
  const oldCode = exchangeCode(sw.symbol) ?? sw.symbol;
  const newCode = exchangeCode(instrument.symbol) ?? instrument.symbol ?? "";
  const name = sw.name.replace(/\s*\([^()]*\)\s*$/, "");

  const undo = async () => {
    setBusy(true);
    try {
      await undoSymbolSwitch({ ...instrument, data: (instrument.data ?? null) as string | null });
      toast(`Back to ${sw.symbol}`);
      await onChanged();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <NoticeBox
      label="New trading code"
      actions={
        <Button size="sm" variant="outline" loading={busy} onClick={() => void undo()}>
          Undo
        </Button>
      }
    >
      <p>
        <strong>
          {name} now trades as {newCode}
          {sw.via === "manual" ? "" : ` (NSE, from ${fmtDate(sw.until)})`}.
        </strong>{" "}
        Prices switched to the new code; its history before then is the same share under {oldCode}.
      </p>
      <p className="mt-1 text-[12px] text-muted">{FOUND_BY[sw.via] ?? FOUND_BY.manual} Nothing for you to do.</p>
    </NoticeBox>
  );
}
