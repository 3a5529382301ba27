/**
 * The page of one market holding: what it is worth and cost, how it has
 * grown, its SIP plans or dividends, its capital gains, and every
 * transaction, which the family adds, corrects and deletes here.
 */
import { useQueryClient } from "@tanstack/react-query";
import { useDeferredValue, useEffect, useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { deleteHolding, deleteTransaction, type TransactionRow } from "@/data/records";
import { exchangeCode, lastSymbolSwitch } from "@/engines/corporateActions";
import { fmtDate } from "@/engines/dates";
import type { Position } from "@/engines/portfolio";
import { BackLink } from "@/pages/shared/BackLink";
import { Button, Loading, NoticeStrip, PageHeader, SectionCard, useDrawnAfterScreen, useToast, failureToast } from "@/ui";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { HoldingSummary } from "./HoldingSummary";
import { LinkSchemeDialog } from "./LinkSchemeDialog";
import { SetPriceDialog } from "./SetPriceDialog";
import { SipCard } from "./SipCard";
import { TransactionDialog } from "./TransactionDialog";
import { TransactionsTable } from "./TransactionsTable";
import { KIND_LABELS, moneyFormat } from "./holdingText";
import { shortDisplayName as shortName } from "@/engines/displayNames";
import { txnsKey, useHoldingTransactions } from "./holdingQueries";
import { HoldingDividendsCard, HoldingGainsCard, HoldingGrowthCard, HoldingNotices, type HoldingPanelProps } from "./panels";
import { holdingGainsQuery } from "./panels/holdingGains";
import { holdingSeriesQuery, holdingTrackQuery } from "./panels/panelQueries";
import { useDeleteAndLeave } from "@/pages/holding/useDeleteAndLeave";
import { count } from "@/engines/plural";

const NO_ROWS: TransactionRow[] = [];

type Dialog = { kind: "edit"; row: TransactionRow } | { kind: "add" } | { kind: "price" } | { kind: "link" } | null;

export function HoldingPage({ position, memberName }: { position: Position; memberName: string }) {
  const inst = position.instrument;
  const txns = useHoldingTransactions(inst.id, position.memberId);
  // The cards drawn from the transactions when they arrive are a render that gives the window
  // back between them, not one long task; until it is in, the page shows its loading state.
  const shown = useDeferredValue(txns.isPending ? null : (txns.data ?? NO_ROWS));
  const transactions = shown ?? NO_ROWS;
  const ready = shown !== null;
  // The transactions sit below the fold: their rows follow the screen, so a visit's first frame
  // holds only what the window shows.
  const rowsNow = useDrawnAfterScreen();
  // Its figures and growth first; the cards below them (and the transactions' card, so nothing
  // moves once drawn) once those are painted, so the commit that brings the transactions'
  // figures on screen is not the whole page at once.
  const parts = usePartsInTurn([ready, ready]);
  const client = useQueryClient();
  // What the cards read starts with the page, beside its transactions, rather than once they are in.
  useEffect(() => {
    void client.prefetchQuery(holdingTrackQuery(client, position));
    void client.prefetchQuery(holdingGainsQuery(client, position));
    void client.prefetchQuery(holdingSeriesQuery(inst.kind, inst.amfi_code as string | null, inst.symbol));
  }, [client, position, inst]);
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const deleteAndLeave = useDeleteAndLeave();
  const [dialog, setDialog] = useState<Dialog>(null);
  const money = moneyFormat(inst.currency);
  const name = shortName(inst.name);
  const isFund = inst.kind === "mf";
  const isShare = inst.kind === "stock" || inst.kind === "etf";

  const changed = async () => {
    await client.refetchQueries({ queryKey: txnsKey(inst.id, position.memberId) });
    await invalidateAll();
  };

  const removeHolding = () =>
    deleteAndLeave({
      title: "Delete this holding?",
      body: `All ${count(transactions.length, "transaction")} for ${name} (${memberName}) will be deleted. SIP plans for it are removed too.`,
      remove: () => deleteHolding(inst.id, position.memberId),
      done: "Holding deleted",
      to: "/investments",
    });

  const removeRow = async (row: TransactionRow) => {
    try {
      await deleteTransaction(row.id);
      await changed();
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  const since = transactions.length ? transactions[transactions.length - 1].date : null;
  const switched = lastSymbolSwitch({ data: inst.data });
  const codes = [
    inst.symbol,
    inst.isin,
    inst.amfi_code ? `AMFI ${String(inst.amfi_code)}` : null,
    position.folio ? `Folio ${position.folio}` : null,
    switched ? `was ${exchangeCode(switched.symbol) ?? switched.symbol} until ${fmtDate(switched.until)}` : null,
  ].filter(Boolean);
  const panel: HoldingPanelProps = { position, transactions, memberName, money, onChanged: changed };

  return (
    <div className="flex flex-col gap-5">
      <BackLink />
      <div>
        <PageHeader
          eyebrow={`${KIND_LABELS[inst.kind] ?? inst.kind} · ${memberName}${since ? ` · since ${fmtDate(since)}` : ""}`}
          title={inst.name}
          actions={
            <>
              <Button variant="outline" onClick={() => setDialog({ kind: "price" })}>
                Set price
              </Button>
              <Button variant="danger" onClick={() => void removeHolding()}>
                Delete
              </Button>
              <Button variant="primary" onClick={() => setDialog({ kind: "add" })}>
                Add transaction
              </Button>
            </>
          }
        />
        <div className="-mt-4 flex flex-wrap items-center gap-3">
          {codes.length > 0 && <span className="font-mono text-[12px] text-muted">{codes.join(" · ")}</span>}
          {isFund && !!inst.amfi_code && (
            <Button variant="link" size="sm" onClick={() => setDialog({ kind: "link" })}>
              Change scheme
            </Button>
          )}
        </div>
      </div>

      {/* Its figures, charts and tables once its transactions are in. */}
      {!ready ? (
        <Loading />
      ) : (
        <>
          {isFund && !inst.amfi_code && (
            <NoticeStrip
              action={
                <Button size="sm" variant="primary" onClick={() => setDialog({ kind: "link" })}>
                  Link to AMFI scheme
                </Button>
              }
            >
              No daily price for this fund: it isn't matched to an AMFI scheme, so its value stays at the last price entered.
            </NoticeStrip>
          )}
          {isShare && <HoldingNotices {...panel} onSetPrice={() => setDialog({ kind: "price" })} />}

          <HoldingSummary position={position} transactions={transactions} />
          <HoldingGrowthCard {...panel} />

          {/* Side by side only where each card has room for its table beside the 224 px sidebar. */}
          {parts > 1 && (
            <div className="grid grid-cols-1 gap-5 min-[1180px]:grid-cols-2">
              {isFund ? (
                <>
                  <SipCard position={position} transactions={transactions} onChanged={changed} />
                  <HoldingGainsCard {...panel} wide={false} />
                </>
              ) : isShare ? (
                <>
                  <HoldingGainsCard {...panel} wide={false} />
                  <HoldingDividendsCard {...panel} />
                </>
              ) : (
                <HoldingGainsCard {...panel} wide />
              )}
            </div>
          )}

          {parts > 1 && (
            <SectionCard
              title="Transactions"
              sub={`${transactions.length} in the ledger`}
              action={
                <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "add" })}>
                  Add
                </Button>
              }
            >
              {rowsNow && (
                <TransactionsTable
                  transactions={transactions}
                  money={money}
                  onEdit={(row) => setDialog({ kind: "edit", row })}
                  onDelete={(row) => void removeRow(row)}
                />
              )}
            </SectionCard>
          )}
        </>
      )}

      {dialog?.kind === "edit" && (
        <TransactionDialog
          instrumentId={inst.id}
          memberId={position.memberId}
          currency={inst.currency}
          kind={inst.kind}
          lastPrice={position.price}
          edit={dialog.row}
          onClose={() => setDialog(null)}
          onSaved={async () => {
            setDialog(null);
            await changed();
            toast("Transaction updated");
          }}
        />
      )}
      {dialog?.kind === "add" && (
        <TransactionDialog
          instrumentId={inst.id}
          memberId={position.memberId}
          currency={inst.currency}
          kind={inst.kind}
          lastPrice={position.price}
          title="Add transaction"
          allowSip={isFund}
          onClose={() => setDialog(null)}
          onSaved={async (what) => {
            setDialog(null);
            await changed();
            if (what === "sip") toast("SIP set up");
          }}
        />
      )}
      {dialog?.kind === "price" && (
        <SetPriceDialog
          instrumentId={inst.id}
          onClose={() => setDialog(null)}
          onSaved={async () => {
            setDialog(null);
            await invalidateAll();
          }}
        />
      )}
      {dialog?.kind === "link" && <LinkSchemeDialog instrument={inst} onClose={() => setDialog(null)} onLinked={invalidateAll} />}
    </div>
  );
}
