/** The loan's details strip and its whole schedule, folded by financial year. */
import type { ReactNode } from "react";
import { Link } from "react-router";
import { fmtDate, fyOf } from "@/engines/dates";
import { readNumber } from "@/engines/catalog";
import { scheduleByYear, type LoanSummary } from "@/engines/loans/cost";
import type { LoanKind } from "@/engines/loans/kinds";
import { rateOn, type LoanData, type LoanPlan, type ScheduleRow } from "@/engines/loans/schedule";
import { fmtNum, inr } from "@/engines/money";
import { ExpandAllToggle, useYearFolding, YearGroupRows } from "@/pages/shared/yearFolding";
import { Badge, SectionCard, cx } from "@/ui";
import { tenureText } from "./loanText";
import { count } from "@/engines/plural";

const text = (v: unknown) => (typeof v === "string" ? v : "");

export function LoanDetails({
  data,
  plan,
  summary,
  kind,
  today,
  propertyName,
  propertyId,
  institution,
  notes,
}: {
  data: LoanData;
  plan: LoanPlan;
  summary: LoanSummary;
  kind: LoanKind;
  today: string;
  propertyName: string | null;
  propertyId: number | null;
  institution: string | null;
  notes: string | null;
}) {
  const staged = plan.staged || kind.key === "education";
  const firstRate = plan.rate * 100;
  const rateNow = rateOn(plan, today);
  const items: Array<{ label: string; value: ReactNode; mono?: boolean }> = [];
  items.push({ label: staged ? "Sanctioned" : "Borrowed", value: inr(summary.sanctioned) });
  if (staged && Math.abs(summary.drawn - summary.sanctioned) > 0.5) items.push({ label: "Paid out", value: inr(summary.drawn) });
  if (kind.key === "personal" && readNumber(data.received) > 0) items.push({ label: "Received", value: inr(readNumber(data.received)) });
  items.push({
    label: "Rate",
    value: `${rateNow.toFixed(2)}% ${plan.floating ? "floating" : "fixed"}${Math.abs(firstRate - rateNow) > 1e-9 ? `, from ${firstRate.toFixed(2)}%` : ""}`,
  });
  if (plan.repayment === "emi") items.push({ label: "EMI", value: inr(summary.emi) });
  items.push({ label: plan.repayment === "emi" ? "Tenure" : "Term", value: `${count(plan.months, "month")} (${tenureText(plan.months)})` });
  if (plan.repayment !== "emi" || kind.key === "gold") items.push({ label: "Taken on", value: fmtDate(plan.payouts[0].date) });
  if (plan.repayment === "emi") items.push({ label: kind.key === "education" ? "EMIs start" : "First EMI", value: fmtDate(plan.firstEmi) });
  else items.push({ label: "Due", value: fmtDate(summary.endDate) });
  if (institution) items.push({ label: "Lender", value: institution });
  if (text(data.account_no)) items.push({ label: "Account", value: text(data.account_no), mono: true });
  if (text(data.vehicle)) items.push({ label: "Vehicle", value: text(data.vehicle) });
  const student = [text(data.student), text(data.course)].filter(Boolean).join(" · ");
  if (student) items.push({ label: "Student", value: student });
  if (text(data.college)) items.push({ label: "College", value: text(data.college) });
  if (kind.key === "gold" && readNumber(data.grams) > 0) {
    items.push({ label: "Gold pledged", value: `${fmtNum(readNumber(data.grams), 1)} g · ${readNumber(data.karat, 22)}K` });
  }
  const bought = [text(data.item), readNumber(data.price) > 0 ? inr(readNumber(data.price)) : ""].filter(Boolean).join(" · ");
  if (bought) items.push({ label: "Bought", value: bought });
  if (kind.key === "personal" && text(data.purpose) && text(data.purpose) !== "Other") items.push({ label: "Taken for", value: text(data.purpose) });
  if (propertyId !== null && propertyName) {
    items.push({
      label: kind.key === "lap" ? "Pledged" : "For",
      value: (
        <Link to={`/property/${propertyId}`} className="text-primary hover:underline">
          {propertyName}
        </Link>
      ),
    });
  }
  return (
    <section className="rounded-lg border border-border bg-surface px-5 py-4" data-testid="loan-details">
      <dl className="grid grid-cols-2 gap-x-6 gap-y-3 sm:grid-cols-3 xl:grid-cols-4">
        {items.map((i) => (
          <div key={i.label} className="min-w-0">
            <dt className="text-[12px] text-muted">{i.label}</dt>
            <dd className={cx("truncate text-[14px] text-ink", i.mono && "font-mono")}>{i.value}</dd>
          </div>
        ))}
      </dl>
      {notes && <p className="mt-3 border-t border-line pt-3 text-[13px] whitespace-pre-wrap text-ink-2">{notes}</p>}
    </section>
  );
}

const isPayment = (r: ScheduleRow) => r.kind === "emi" || r.kind === "interest" || r.kind === "prepayment";

export function LoanSchedule({ data, plan, summary, today }: { data: LoanData; plan: LoanPlan; summary: LoanSummary; today: string }) {
  const years = scheduleByYear(data);
  const groups = years.map((y) => ({ fy: y.fy, rows: y.rows, year: y }));
  const current = fyOf(today);
  const openFirst = groups.some((g) => g.fy === current) ? current : (groups.at(-1)?.fy ?? current);
  const folding = useYearFolding(
    groups.map((g) => g.fy).filter((fy) => fy <= openFirst),
  );
  const cutoff = plan.closedOn && plan.closedOn < today ? plan.closedOn : today;
  const payments = groups.flatMap((g) => g.rows).filter((r) => r.kind === "emi" || r.kind === "interest");
  const interestOnly = plan.repayment === "interest_only";
  const sub =
    payments.length === 1
      ? payments[0].date <= cutoff
        ? "Repaid"
        : "Repaid in one payment at the end"
      : `${summary.emisPaid} of ${summary.emisTotal} ${interestOnly ? "payments" : "EMIs"} paid`;

  // The rate an EMI row follows, over the whole schedule, so a folded year never hides a change.
  const rateBefore = new Map<ScheduleRow, number>();
  let last: number | null = null;
  for (const g of groups)
    for (const r of g.rows) {
      if (r.kind !== "emi") continue;
      if (last !== null && Math.abs(last - r.rate) > 1e-9) rateBefore.set(r, last);
      last = r.rate;
    }
  return (
    <SectionCard
      title="EMI schedule"
      sub={sub}
      action={
        groups.length > 1 && (
          <span className="[&_button]:whitespace-nowrap">
            <ExpandAllToggle all={folding.all} setAll={folding.setAll} years={groups.length} />
          </span>
        )
      }
    >
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]" data-testid="loan-schedule">
          <thead className="text-muted">
            <tr>
              <th className="px-3 py-2 text-left font-medium">Date</th>
              <th className="px-3 py-2 text-right font-medium">Paid</th>
              <th className="px-3 py-2 text-right font-medium">Interest</th>
              <th className="px-3 py-2 text-right font-medium">Principal</th>
              <th className="px-3 py-2 text-right font-medium">Balance</th>
            </tr>
          </thead>
          <tbody className="num">
            <YearGroupRows
              groups={groups}
              isOpen={folding.isOpen}
              toggle={folding.toggle}
              noun={["row", "rows"]}
              summary={(g) => {
                const rows = g.rows;
                const paid = rows.filter(isPayment).reduce((s, r) => s + r.emi + (r.gst ?? 0), 0);
                const interest = rows.filter(isPayment).reduce((s, r) => s + r.interest, 0);
                const principal = rows.reduce((s, r) => s + r.principal, 0);
                return (
                  <>
                    <td className="px-3 py-2 text-right">{fmtNum(paid)}</td>
                    <td className="px-3 py-2 text-right">{fmtNum(interest)}</td>
                    <td className="px-3 py-2 text-right">{fmtNum(principal)}</td>
                    <td className="px-3 py-2 text-right">{fmtNum(rows.at(-1)?.balance ?? 0)}</td>
                  </>
                );
              }}
              row={(r, i) => {
                const before = rateBefore.get(r);
                const badges = [
                  r.kind === "prepayment" ? "prepayment" : null,
                  r.kind === "payout" ? `payout +${inr(r.drawn ?? r.principal)}` : null,
                  r.kind === "interest" ? "interest only" : null,
                  r.kind === "added" ? "interest added to the loan" : null,
                  before !== undefined ? `${(before * 100).toFixed(2)}% → ${(r.rate * 100).toFixed(2)}%` : null,
                  r.raised ? "EMI raised" : null,
                ].filter((b): b is string => !!b);
                return (
                  <tr key={`${r.date}-${r.kind}-${i}`} className={cx("border-t border-line", r.date <= cutoff && "text-muted")}>
                    <td className="px-3 py-1.5 text-left whitespace-nowrap">
                      {fmtDate(r.date)}
                      {badges.map((b) => (
                        <Badge key={b} tone="outline" className="ml-1.5">
                          {b}
                        </Badge>
                      ))}
                    </td>
                    <td className="px-3 py-1.5 text-right">{r.kind === "payout" || r.kind === "added" ? "—" : fmtNum(r.emi + (r.gst ?? 0))}</td>
                    <td className="px-3 py-1.5 text-right">{fmtNum(r.interest)}</td>
                    <td className="px-3 py-1.5 text-right">{fmtNum(r.principal)}</td>
                    <td className="px-3 py-1.5 text-right">{fmtNum(r.balance)}</td>
                  </tr>
                );
              }}
            />
          </tbody>
        </table>
      </div>
    </SectionCard>
  );
}
