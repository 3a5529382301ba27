/** Every transaction of a holding, newest first, folded by financial year once the list grows long. */
import { Pencil, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import type { TransactionRow } from "@/data/records";
import { fmtDate, fyLabel, fyOf } from "@/engines/dates";
import { fmtNum, fmtUnits } from "@/engines/money";
import { Badge } from "@/ui";
import { ExpandAllToggle, groupByFy, useYearFolding, YearGroupRows, type YearGroup } from "@/pages/shared/yearFolding";
import { shortTypeLabel } from "./holdingText";

const FOLD_AFTER = 12;

/** Newest first; the same day by id, highest first. */
export function byNewest(rows: ReadonlyArray<TransactionRow>): TransactionRow[] {
  return [...rows].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id));
}

function SourceCell({ row }: { row: TransactionRow }) {
  if (row.source === "cas") return <Badge tone="outline">CAS</Badge>;
  if (row.source === "yahoo-dividend") {
    return (
      <span className="text-muted" title="Added from Yahoo's dividend history">
        Yahoo
      </span>
    );
  }
  if (row.source === "sip") {
    return (row.note ?? "").startsWith("Not found in CAS") ? (
      <Badge tone="warning">Not in CAS</Badge>
    ) : (
      <span title="Added from your SIP plan; replaced by the real entry when a CAS arrives">
        <Badge tone="soft">Auto SIP · expected</Badge>
      </span>
    );
  }
  return <span className="text-muted">Manual</span>;
}

function YearSummary({ group, money }: { group: YearGroup<TransactionRow>; money: (n: number) => string }) {
  const labels = [...new Set(group.rows.map((r) => shortTypeLabel(r.type)))].join(", ");
  const units = group.rows.reduce((s, r) => s + (r.units ?? 0), 0);
  const buys = group.rows.filter((r) => (r.units ?? 0) > 0 && r.amount_minor > 0);
  const boughtUnits = buys.reduce((s, r) => s + (r.units ?? 0), 0);
  const avg = boughtUnits > 0 ? buys.reduce((s, r) => s + r.amount_minor / 100, 0) / boughtUnits : null;
  const amount = group.rows.reduce((s, r) => s + r.amount_minor / 100, 0);
  return (
    <>
      <td className="px-3 py-2 text-[13px] text-muted">{labels}</td>
      <td />
      <td className="num px-3 py-2 text-right">{units ? fmtUnits(units) : "—"}</td>
      <td className="num px-3 py-2 text-right" title="Average price paid for the units bought this year">
        {avg === null ? "—" : `${fmtNum(avg, 2)} avg`}
      </td>
      <td className="num px-3 py-2 text-right">{money(amount)}</td>
      <td />
    </>
  );
}

export function TransactionsTable({
  transactions,
  money,
  onEdit,
  onDelete,
}: {
  transactions: ReadonlyArray<TransactionRow>;
  money: (amount: number) => string;
  onEdit: (row: TransactionRow) => void;
  onDelete: (row: TransactionRow) => void;
}) {
  const rows = byNewest(transactions);
  const groups = groupByFy(rows, (r) => r.date);
  const fold = rows.length > FOLD_AFTER && groups.length > 1;
  const folding = useYearFolding(groups.map((g) => g.fy));

  if (!rows.length) return <p className="px-5 py-6 text-muted">No transactions yet.</p>;

  const line = (r: TransactionRow): ReactNode => {
    const label = shortTypeLabel(r.type);
    const when = fmtDate(r.date);
    const received = r.amount_minor < 0;
    return (
      <tr key={r.id} className="border-t border-line hover:bg-sunken/60">
        <td className="num px-3 py-2 whitespace-nowrap">{when}</td>
        <td className="px-3 py-2" title={r.note ?? undefined}>
          {label}
        </td>
        <td className="px-3 py-2">
          <SourceCell row={r} />
        </td>
        <td className="num px-3 py-2 text-right">{r.units ? fmtUnits(r.units) : "—"}</td>
        <td className="num px-3 py-2 text-right">{r.price ? fmtNum(r.price, 2) : "—"}</td>
        <td className="num px-3 py-2 text-right">
          {received ? (
            <span className="text-primary" title="Money you received">
              +{money(-r.amount_minor / 100)}
            </span>
          ) : (
            money(r.amount_minor / 100)
          )}
        </td>
        <td className="px-2 py-1 text-right whitespace-nowrap">
          <button type="button" aria-label={`Edit ${label} on ${when}`} onClick={() => onEdit(r)} className="rounded-sm p-1.5 text-muted hover:bg-soft hover:text-ink">
            <Pencil aria-hidden className="size-3.5" />
          </button>
          <button
            type="button"
            aria-label={`Delete ${label} on ${when}`}
            onClick={() => onDelete(r)}
            className="rounded-sm p-1.5 text-muted hover:bg-loss-soft hover:text-loss"
          >
            <Trash2 aria-hidden className="size-3.5" />
          </button>
        </td>
      </tr>
    );
  };

  return (
    <div>
      {fold && (
        <div className="flex flex-wrap items-center justify-between gap-2 border-b border-line bg-sunken px-5 py-2 text-[13px] text-muted">
          <span>Showing {fyLabel(fyOf(rows[0].date))}. Earlier years are folded; pick one to open it.</span>
          <ExpandAllToggle all={folding.all} setAll={folding.setAll} years={groups.length} />
        </div>
      )}
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-[13px] text-muted">
              <th className="px-3 py-2 font-medium">Date</th>
              <th className="px-3 py-2 font-medium">Type</th>
              <th className="px-3 py-2 font-medium">Source</th>
              <th className="px-3 py-2 text-right font-medium">Units</th>
              <th className="px-3 py-2 text-right font-medium">Price</th>
              <th className="px-3 py-2 text-right font-medium">Amount</th>
              <th className="px-3 py-2">
                <span className="sr-only">Actions</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {fold ? (
              <YearGroupRows
                groups={groups}
                isOpen={folding.isOpen}
                toggle={folding.toggle}
                noun={["transaction", "transactions"]}
                summary={(g) => <YearSummary group={g} money={money} />}
                row={(r) => line(r)}
              />
            ) : (
              rows.map(line)
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
