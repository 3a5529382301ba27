/** A deposit's terms, one row per renewal, with what each paid and its TDS. */
import { readNumber } from "@/engines/catalog";
import { EM_DASH, fmtDate, yearsBetween } from "@/engines/dates";
import { depositPayouts, type TermRecord } from "@/engines/deposits";
import { inr } from "@/engines/money";
import { Badge, Button } from "@/ui";
import { count } from "@/engines/plural";

const STATUS: Record<TermRecord["status"], string> = { renewed: "Renewed", active: "Active", matured: "Matured", closed: "Redeemed" };
const str = (v: unknown) => (typeof v === "string" ? v : "");

export function termsLine(terms: ReadonlyArray<TermRecord>, interestPaidOut: number): string {
  if (!terms.length) return "";
  const first = str(terms[0].start);
  const last = terms[terms.length - 1];
  const years = first ? Math.max(0, yearsBetween(first, last.endDate || first)) : 0;
  const tds = terms.reduce((s, t) => s + t.tds, 0);
  let line = `Held ${years.toFixed(1)} years over ${count(terms.length, "term")}`;
  if (interestPaidOut >= 1) line += ` · interest paid out ${inr(interestPaidOut)}`;
  if (tds >= 1) line += ` · TDS ${inr(tds)}${terms.some((t) => t.status === "active" && t.tds > 0) ? " (current term estimated)" : ""}`;
  return line;
}

export function DepositTerms({
  terms,
  onEditTerm,
}: {
  terms: ReadonlyArray<TermRecord>;
  onEditTerm?: (index: number) => void;
}) {
  const paidOut = terms.reduce((s, t) => s + depositPayouts(t, t.endDate).reduce((a, p) => a + p.amount, 0), 0);
  const inferred = terms.some((t) => t.tdsInferred);
  return (
    <div>
      <p className="px-5 pt-3 text-[13px] text-muted">{termsLine(terms, paidOut)}</p>
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead>
            <tr className="text-left text-muted">
              <th className="px-5 py-2 font-medium">#</th>
              <th className="px-3 py-2 font-medium">Period</th>
              <th className="px-3 py-2 text-right font-medium">Rate</th>
              <th className="px-3 py-2 text-right font-medium">Deposit</th>
              <th className="px-3 py-2 text-right font-medium">At end</th>
              <th className="px-5 py-2 font-medium">Status</th>
            </tr>
          </thead>
          <tbody>
            {terms.map((t, i) => {
              const added = Math.round(t.added);
              return (
                <tr key={i} className="border-t border-line">
                  <td className="num px-5 py-2">{i + 1}</td>
                  <td className="num px-3 py-2">
                    {fmtDate(str(t.start))} → {str(t.maturity) ? fmtDate(str(t.maturity)) : EM_DASH}
                  </td>
                  <td className="num px-3 py-2 text-right">{readNumber(t.rate).toFixed(2)}%</td>
                  <td className="num px-3 py-2 text-right">
                    {inr(readNumber(t.principal))}
                    {i > 0 && added !== 0 && inr(Math.abs(added), true) !== "₹0" && (
                      <Badge className="ml-1.5">
                        {added > 0 ? "+" : "−"}
                        {inr(Math.abs(added), true)}
                      </Badge>
                    )}
                  </td>
                  <td className="num px-3 py-2 text-right">
                    {inr(t.endValue)}
                    {t.status === "active" && <div className="text-[12px] text-muted">today</div>}
                    {t.status !== "active" && t.tds >= 1 && (
                      <div className="text-[12px] text-muted" title={t.tdsInferred ? "Read from the gap between the payout and the next deposit" : undefined}>
                        after {inr(t.tds)} TDS{t.tdsInferred && "*"}
                      </div>
                    )}
                  </td>
                  <td className="px-5 py-2">
                    <Badge tone={t.status === "active" ? "solid" : "soft"}>{STATUS[t.status]}</Badge>
                    {t.status !== "active" && <span className="num ml-2 text-muted">{fmtDate(t.endDate)}</span>}
                    {onEditTerm && t.status === "renewed" && (
                      <Button variant="link" className="ml-2" onClick={() => onEditTerm(i)} aria-label={`Edit term ${i + 1}`}>
                        Edit
                      </Button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {inferred && (
        <p className="px-5 pb-3 text-[12px] text-muted">* TDS read from the gap between what the term paid and the next deposit. Use Edit to change it.</p>
      )}
    </div>
  );
}
