/** The lump sums paid over and above the EMIs, and what they saved. */
import { Pencil } from "lucide-react";
import { fmtDate } from "@/engines/dates";
import type { LoanSummary } from "@/engines/loans/cost";
import type { LoanData } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { Button, SectionCard } from "@/ui";
import { durationText } from "./loanText";
import { type Entry, list } from "./panelParts";

export function PrepaymentList({
  data,
  summary,
  closed,
  onAdd,
  onEdit,
}: {
  data: LoanData;
  summary: LoanSummary;
  closed: boolean;
  onAdd: () => void;
  onEdit: (entry: Entry) => void;
}) {
  const items = [...list(data, "prepayments")].reverse();
  const total = items.reduce((s, p) => s + (Number(p.amount) || 0), 0);
  return (
    <SectionCard
      title="Prepayments"
      sub="Money paid over and above the EMIs"
      stats={
        items.length
          ? [
              { label: "prepaid", value: inr(total) },
              { label: "interest saved", value: inr(Math.max(0, summary.prepaySaved)) },
            ]
          : []
      }
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            Record prepayment
          </Button>
        )
      }
    >
      {items.length === 0 ? (
        <p className="px-5 py-4 text-muted">
          Paid a lump sum towards the loan? Record it so the outstanding, the interest and the end date match the bank's.
        </p>
      ) : (
        <>
          <ul className="divide-y divide-line" data-testid="prepayments">
            {items.map((p, i) => (
              <li key={`${String(p.date)}-${i}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="text-ink">{fmtDate(String(p.date ?? ""))}</div>
                  <div className="text-[13px] text-muted">
                    {p.effect === "emi" ? "Lowered the EMI" : "Ended the loan sooner"}
                    {Number(p.charge) > 0 && ` · ${inr(Number(p.charge))} charge`}
                  </div>
                </div>
                <span className="num font-medium">{inr(Number(p.amount) || 0)}</span>
                {!closed && (
                  <Button size="sm" variant="ghost" aria-label={`Edit the prepayment of ${fmtDate(String(p.date ?? ""))}`} onClick={() => onEdit(p)}>
                    <Pencil className="size-3.5" aria-hidden />
                  </Button>
                )}
              </li>
            ))}
          </ul>
          {summary.prepayMonths > 0 && (
            <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
              Together they end the loan {durationText(summary.prepayMonths)} sooner.
            </p>
          )}
        </>
      )}
    </SectionCard>
  );
}
