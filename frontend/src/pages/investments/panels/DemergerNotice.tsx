/** A demerger whose new shares the ledger lacks: how many, what they are worth, and how the cost splits. */
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { applyDemerger, dismissDemerger, dismissedDemergers } from "@/data/corporateActions";
import { market } from "@/data/market";
import { refreshPrices } from "@/data/priceRefresh";
import type { TransactionRow } from "@/data/records";
import { demergerEntitlement, demergerKey, demergersFor, exchangeCode, lotInputs } from "@/engines/corporateActions";
import { fmtDate, todayIso } from "@/engines/dates";
import { fmtNum, inrShort } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Button, useToast, failureToast } from "@/ui";
import { NoticeBox } from "./NoticeBox";

const HOUR = 3_600_000;
const share = (f: number) => `${String(Number((f * 100).toFixed(2)))}%`;

export function DemergerNotice({ position, transactions, onChanged }: { position: Position; transactions: ReadonlyArray<TransactionRow>; onChanged: () => void | Promise<void> }) {
  const inst = position.instrument;
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const listed = demergersFor(inst.isin);
  const dismissed = useQuery({ queryKey: ["demergers-dismissed"], queryFn: dismissedDemergers, enabled: listed.length > 0 });
  const offer = dismissed.data
    ? listed
        .map((d) => ({ d, e: demergerEntitlement(lotInputs(transactions), d) }))
        .find(({ d, e }) => e && e.units > 0 && !dismissed.data.has(demergerKey(d, inst.id, position.memberId)))
    : undefined;
  const childSymbol = offer?.d.child.symbol ?? null;
  const quote = useQuery({
    queryKey: ["quote", childSymbol],
    queryFn: async () => (await market.quotes([String(childSymbol)]))[0] ?? null,
    enabled: !!childSymbol,
    staleTime: HOUR,
    retry: false,
  });
  if (!offer || !offer.e) return null;
  const { d, e } = offer;
  const code = d.child.symbol.replace(/\.(NS|BO)$/i, "");
  const noun = inst.kind === "etf" ? "units" : "shares";
  const price = quote.data?.price ?? null;

  const add = async () => {
    setBusy(true);
    try {
      const childQuote = price !== null ? { date: quote.data?.date ?? todayIso(), close: price, prev: quote.data?.prev_close ?? null } : null;
      await applyDemerger(inst, position.memberId, d, e, childQuote);
      toast(`Added ${fmtNum(e.units, 0)} ${code} ${noun}`);
      await onChanged();
      void refreshPrices().catch(() => undefined);
    } catch (err) {
      toast(...failureToast(err));
    } finally {
      setBusy(false);
    }
  };
  const notMine = async () => {
    try {
      await dismissDemerger(d, inst.id, position.memberId);
      await dismissed.refetch();
    } catch (err) {
      toast(...failureToast(err));
    }
  };

  return (
    <NoticeBox
      label="Demerger"
      actions={
        <>
          <Button size="sm" variant="outline" onClick={() => void notMine()}>
            I sold them / not mine
          </Button>
          <Button size="sm" variant="primary" loading={busy} onClick={() => void add()}>
            Add {fmtNum(e.units, 0)} {code} {noun}
          </Button>
        </>
      }
    >
      <div className="label-caps">Demerger · record date {fmtDate(d.record_date)}</div>
      <p className="mt-1 text-[15px] font-semibold">
        You should also hold {fmtNum(e.units, 0)} {d.child.name} ({code}) {noun}
      </p>
      <p className="mt-1">
        {d.parent.name} split off a new company: {d.ratio === 1 ? "one" : fmtNum(d.ratio, 2)} {code} share for each share held. You held {fmtNum(e.held, 0)} then
        {price !== null && (
          <>
            ; the new shares are worth <strong>{inrShort(e.units * price)}</strong> today
          </>
        )}{" "}
        and aren't in the ledger yet.
      </p>
      <div className="mt-2 grid grid-cols-1 gap-2 sm:grid-cols-2">
        <div className="rounded-md bg-surface px-3 py-2">
          <div className="text-[12px] text-muted">Stays with {exchangeCode(inst.symbol) ?? "this holding"}</div>
          <div>
            <span className="num font-semibold">{inrShort(e.costKept)}</span> · {share(1 - d.cost_to_child)} of your cost
          </div>
        </div>
        <div className="rounded-md bg-surface px-3 py-2">
          <div className="text-[12px] text-muted">Moves to {code}</div>
          <div>
            <span className="num font-semibold">{inrShort(e.costMoved)}</span> · {share(d.cost_to_child)} · same buy dates, so the same holding period
          </div>
        </div>
      </div>
      <p className="mt-2 text-[12px] text-muted">
        Cost split as published by the company ·{" "}
        <a href={d.source} target="_blank" rel="noreferrer" className="text-primary underline-offset-2 hover:underline">
          source ↗
        </a>
      </p>
    </NoticeBox>
  );
}
