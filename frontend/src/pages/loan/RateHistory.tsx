/** The loan's rates over time, against the RBI repo rate. */
import { Pencil } from "lucide-react";
import { fmtDate, fmtMonth } from "@/engines/dates";
import { rateHistory, type LoanData, type LoanPlan } from "@/engines/loans/schedule";
import { Button, SectionCard, SignedValue } from "@/ui";
import { type Entry, list } from "./panelParts";

export function RateHistory({
  data,
  plan,
  closed,
  move,
  onAdd,
  onEdit,
}: {
  data: LoanData;
  plan: LoanPlan;
  closed: boolean;
  move: { setOn: string; then: number; now: number; change: number; lastMove: string } | null;
  onAdd: () => void;
  onEdit: (entry: Entry) => void;
}) {
  const history = rateHistory(data);
  const stored = list(data, "rate_changes");
  const rows = history.map((h, i) => ({ ...h, first: i === 0, entry: i === 0 ? null : (stored.find((e) => e.from === h.from) ?? null) })).reverse();
  return (
    <SectionCard
      title="Rate history"
      sub={plan.floating ? "A floating rate: it moves with the bank's benchmark" : "A fixed rate"}
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            Rate changed
          </Button>
        )
      }
    >
      <ul className="divide-y divide-line">
        {rows.map((r) => (
          <li key={`${r.from}-${r.rate}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
            <div className="min-w-0 flex-1">
              <div className="text-ink">{fmtDate(r.from)}</div>
              <div className="text-[13px] text-muted">
                {r.first ? "When the loan started" : r.entry?.effect === "emi" ? "EMI changed" : "EMI stayed, end date moved"}
              </div>
            </div>
            {r.change !== null && (
              <SignedValue value={-r.change}>
                {r.change >= 0 ? "+" : "−"}
                {Math.abs(r.change).toFixed(2)}
              </SignedValue>
            )}
            <span className="num w-16 text-right font-medium">{r.rate.toFixed(2)}%</span>
            {!closed && r.entry && (
              <Button size="sm" variant="ghost" aria-label={`Edit the rate change of ${fmtDate(r.from)}`} onClick={() => onEdit(r.entry!)}>
                <Pencil className="size-3.5" aria-hidden />
              </Button>
            )}
          </li>
        ))}
      </ul>
      {move && (
        <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
          RBI repo rate: {move.then}% when this rate was set ({fmtMonth(move.setOn)}), {move.now}% now
          {Math.abs(move.change) >= 0.005
            ? ` (${move.change >= 0 ? "+" : "−"}${Math.abs(move.change).toFixed(2)} points, last moved ${fmtDate(move.lastMove)})`
            : " (no change)"}
          .
        </p>
      )}
    </SectionCard>
  );
}
