/** What the loan costs over its whole life: interest and every fee. */
import { Pencil } from "lucide-react";
import { fmtDate } from "@/engines/dates";
import { loanChargeLabel } from "@/engines/loans/kinds";
import { loanCharges, type LoanSummary } from "@/engines/loans/cost";
import type { LoanData } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { Button, NoticeStrip, SectionCard } from "@/ui";
import { type Entry, list, Row } from "./panelParts";

export function LoanCost({
  data,
  summary,
  closed,
  onAddCharge,
  onEditCharge,
  onEditPrepayment,
}: {
  data: LoanData;
  summary: LoanSummary;
  closed: boolean;
  onAddCharge: () => void;
  onEditCharge: (entry: Entry) => void;
  onEditPrepayment: (entry: Entry) => void;
}) {
  const charges = loanCharges(data, "9999-12-31");
  const paidOutLess = summary.principal < summary.sanctioned;
  const received = summary.principal - summary.chargesFinanced;
  const interest = summary.interestPaid + summary.interestToCome + summary.interestAdded;
  const stored = (c: { date: string; kind: string; amount: number }) =>
    c.kind === "prepayment_charge"
      ? list(data, "prepayments").find((p) => p.date === c.date && Number(p.charge) === c.amount)
      : list(data, "charges").find((e) => e.date === c.date && e.kind === c.kind && Number(e.amount) === c.amount);
  return (
    <SectionCard
      title="Cost of this loan"
      sub="Interest and every fee, over the loan's whole life"
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAddCharge}>
            Add charge
          </Button>
        )
      }
    >
      <ul className="divide-y divide-line">
        <Row
          label={paidOutLess ? "Paid out" : "Borrowed"}
          value={inr(summary.principal)}
          hint={[
            paidOutLess ? `of ${inr(summary.sanctioned)} sanctioned` : null,
            summary.chargesFinanced > 0 ? `${inr(received)} reached you; ${inr(summary.chargesFinanced)} of charges came out of it` : null,
          ]
            .filter(Boolean)
            .join(" · ")}
        />
        <Row label="Interest paid so far" value={inr(summary.interestPaid)} />
        <Row
          label="Interest still to come"
          value={inr(summary.interestToCome)}
          hint={summary.interestToCome > 0 ? "At today's rate, with no more prepayments" : undefined}
        />
        {summary.interestAdded > 0 && (
          <Row label="Interest added to the loan" value={inr(summary.interestAdded)} hint="Built up before the EMIs; it is repaid inside them" />
        )}
        {summary.gst > 0 && <Row label="GST on interest" value={inr(summary.gst)} hint="18% on each EMI's interest" />}
        {charges.length === 0 ? (
          <li className="px-5 py-3">
            <NoticeStrip
              action={
                !closed && (
                  <Button size="sm" variant="outline" onClick={onAddCharge}>
                    Add charge
                  </Button>
                )
              }
            >
              Processing fee, mortgage registration or loan insurance? Add them to see the full cost
            </NoticeStrip>
          </li>
        ) : (
          charges.map((c, i) => {
            const entry = stored(c);
            const note = typeof c.note === "string" ? c.note : "";
            return (
              <li key={`${c.date}-${c.kind}-${i}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="text-ink">{loanChargeLabel(c.kind)}</div>
                  <div className="text-[13px] text-muted">
                    {[fmtDate(c.date), c.financed && note !== "Cut from the payout" ? "added to the loan" : null, note || null]
                      .filter(Boolean)
                      .join(" · ")}
                  </div>
                </div>
                <span className="num">{inr(c.amount)}</span>
                {!closed && entry && (
                  <Button
                    size="sm"
                    variant="ghost"
                    aria-label="Edit charge"
                    onClick={() => (c.kind === "prepayment_charge" ? onEditPrepayment(entry) : onEditCharge(entry))}
                  >
                    <Pencil className="size-3.5" aria-hidden />
                  </Button>
                )}
              </li>
            );
          })
        )}
        <Row
          bold
          label="What borrowing costs"
          value={inr(summary.totalCost)}
          hint={[`${inr(interest)} interest`, summary.gst > 0 ? `${inr(summary.gst)} GST` : null, summary.chargesTotal > 0 ? `${inr(summary.chargesTotal)} charges` : null]
            .filter(Boolean)
            .join(" + ")}
        />
        <Row label="Repaid for every ₹1 received" value={summary.repaidPerRupee === null ? "—" : `₹${summary.repaidPerRupee.toFixed(2)}`} />
        <Row
          label="Effective rate a year"
          value={summary.effectiveRate === null ? "—" : `${(summary.effectiveRate * 100).toFixed(2)}%`}
          hint={
            charges.length
              ? "Interest compounding monthly, with the charges counted. Compare with the APR on the bank's Key Facts Statement"
              : "Interest compounding monthly. Charges would raise it"
          }
        />
      </ul>
    </SectionCard>
  );
}
