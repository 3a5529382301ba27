/** Panels that only some kinds of loan have: the vehicle, the pledged gold, a purchase on EMI, study and staged payouts. */
import { Pencil } from "lucide-react";
import { daysBetween, fmtDate } from "@/engines/dates";
import { goldValue, readNumber } from "@/engines/catalog";
import type { LoanSummary } from "@/engines/loans/cost";
import type { LoanData, LoanPlan, Payout } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { Button, NoticeStrip, SectionCard, SignedValue } from "@/ui";
import { Row } from "./panelParts";
import { count } from "@/engines/plural";

const text = (v: unknown) => (typeof v === "string" ? v : "");

export function VehiclePanel({
  data,
  vehicle,
  summary,
  closed,
}: {
  data: LoanData;
  vehicle: { value: number; typed: boolean; price: number; down: number; rate: number; bought: string } | null;
  summary: LoanSummary;
  closed: boolean;
}) {
  const diff = vehicle ? vehicle.value - summary.outstanding : 0;
  return (
    <SectionCard title="Vehicle" sub={text(data.vehicle) || "The car or bike this loan bought"}>
      {vehicle ? (
        <ul className="divide-y divide-line">
          <Row label="On-road price" value={inr(vehicle.price)} hint={`Bought ${fmtDate(vehicle.bought)}`} />
          <Row
            label="Down payment"
            value={inr(vehicle.down)}
            hint={vehicle.price > 0 ? `${Math.round((vehicle.down / vehicle.price) * 100)}% of the price` : undefined}
          />
          <Row
            label="Value today"
            value={inr(vehicle.value)}
            hint={
              vehicle.typed
                ? "As you entered it"
                : `Estimated: falling ${vehicle.rate}% a year. Enter a dealer quote or the insurance IDV under Edit for a better figure`
            }
          />
          {!closed && (
            <>
              <Row label="Still owed" value={inr(summary.outstanding)} />
              <Row
                bold
                label={diff >= 0 ? "Worth more than you owe by" : "You owe more than it's worth by"}
                value={<SignedValue value={diff}>{inr(Math.abs(diff))}</SignedValue>}
                hint={diff < 0 ? "Common in a car loan's first years, as the value falls faster than the loan" : undefined}
              />
            </>
          )}
        </ul>
      ) : (
        <p className="px-5 py-4 text-muted">Add the on-road price under Edit to see the vehicle's value against what you owe.</p>
      )}
      <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
        {closed ? "Repaid: " : "When it's repaid: "}
        collect the NOC and Form 35 from the lender, have the hypothecation removed from the RC at the RTO, then ask the insurer to drop
        the lender from the policy.
      </p>
    </SectionCard>
  );
}

export function GoldPanel({
  data,
  close,
  summary,
  goldPerGram,
  plan,
}: {
  data: LoanData;
  close: { owed: number; interest: number } | null;
  summary: LoanSummary;
  goldPerGram: number | null;
  plan: LoanPlan;
}) {
  const grams = readNumber(data.grams);
  const karat = readNumber(data.karat, 22);
  const value = goldPerGram && grams > 0 ? goldValue(grams, karat, goldPerGram) : 0;
  const owed = close ? close.owed + close.interest : summary.outstanding;
  const how = plan.repayment === "interest_only" ? "Interest monthly, principal at the end" : plan.repayment === "emi" ? "In EMIs" : "All at the end";
  return (
    <SectionCard title="Gold pledged" sub="What the pledged gold is worth against what you owe">
      <ul className="divide-y divide-line">
        <Row label="Gold" value={grams > 0 ? `${grams.toFixed(1)} g` : "—"} hint={grams > 0 ? `${karat}K` : "Add the grams under Edit"} />
        <Row
          label="Value today"
          value={value > 0 ? inr(value) : "—"}
          hint={goldPerGram ? `24K at ${inr(goldPerGram)}/g, scaled to ${karat}K` : "Gold price not loaded yet"}
        />
        <Row label="Owed with interest so far" value={inr(owed)} />
        <Row
          bold
          label="Loan against the gold's value"
          value={value > 0 ? `${Math.round((owed / value) * 100)}%` : "—"}
          hint="Lenders ask for more gold, or part repayment, when the gold price falls"
        />
        <Row label="Repaid" value={how} hint={summary.endDate ? `Due ${fmtDate(summary.endDate)}` : undefined} />
      </ul>
    </SectionCard>
  );
}

export function PurchaseCost({ data, summary }: { data: LoanData; summary: LoanSummary }) {
  const price = readNumber(data.price);
  const discount = readNumber(data.discount);
  const interest = summary.interestPaid + summary.interestToCome;
  const real = summary.totalCost - discount;
  return (
    <SectionCard title="What it really cost" sub={text(data.item) || "The purchase on EMI"}>
      <ul className="divide-y divide-line">
        {price > 0 && <Row label="Purchase price" value={inr(price)} />}
        <Row label="Interest over the EMIs" value={inr(interest)} />
        <Row label="GST on the interest" value={inr(summary.gst)} hint="18%, charged by the card issuer each month" />
        <Row label="Processing fee and charges" value={inr(summary.chargesTotal)} />
        <Row label="Upfront discount" value={inr(-discount)} hint={'How a "no-cost" EMI gives the interest back'} />
        <Row
          bold
          label="Real cost of paying in EMIs"
          value={<SignedValue value={real > 0.5 ? -real : 0}>{inr(real)}</SignedValue>}
          hint={price > 0 ? `${((real / price) * 100).toFixed(1)}% on top of the price` : undefined}
        />
      </ul>
      {discount > 0 && Math.abs(discount - interest) <= Math.max(100, interest * 0.05) && (
        <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
          The discount covers the interest, so what it costs is the GST and the fee.
        </p>
      )}
    </SectionCard>
  );
}

export function StudyPanel({
  data,
  study,
  education,
  closed,
  today,
  onAdd,
  onEdit,
}: {
  data: LoanData;
  study: {
    studying: boolean;
    sanctioned: number;
    paidOut: number;
    builtUp: number;
    interestPaid: number;
    emiStart: string;
    firstEmi: number;
    payouts: Payout[];
  };
  education: boolean;
  closed: boolean;
  today: string;
  onAdd: () => void;
  onEdit: (entry: Record<string, unknown>) => void;
}) {
  const stored = Array.isArray(data.disbursals) && (data.disbursals as unknown[]).length ? (data.disbursals as Record<string, unknown>[]) : null;
  const payouts: Record<string, unknown>[] = stored ?? study.payouts.map((p) => ({ date: p.date, amount: p.amount }));
  const left = study.sanctioned - payouts.reduce((s, p) => s + (Number(p.amount) || 0), 0);
  const months = Math.max(0, Math.round(daysBetween(today, study.emiStart) / 30.44));
  const sub = education
    ? [text(data.student), text(data.course), text(data.college)].filter(Boolean).join(" · ") || "Money paid out term by term, before the EMIs"
    : "Paid out in stages as the flat is built";
  return (
    <SectionCard
      title={education ? "Study period & payouts" : "Payouts"}
      sub={sub}
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            Record payout
          </Button>
        )
      }
    >
      <div className="px-5 pt-4">
        <NoticeStrip>
          {study.studying
            ? `${education ? "Studying" : "Being built"}: EMIs start ${fmtDate(study.emiStart)}, in ${count(months, "month")}, at about ${inr(study.firstEmi)} a month`
            : `Repaying since ${fmtDate(study.emiStart)}`}
        </NoticeStrip>
      </div>
      <ul className="divide-y divide-line">
        {payouts.map((p, i) => {
          const date = String(p.date ?? "");
          return (
            <li key={`${date}-${i}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
              <span className="w-28 text-ink-2">{fmtDate(date)}</span>
              <span className="flex-1 text-muted">{date > today ? "Due" : `Payout ${i + 1}`}</span>
              <span className="num">{inr(Number(p.amount) || 0)}</span>
              {!closed && (
                <Button size="sm" variant="ghost" aria-label={`Edit the payout of ${fmtDate(date)}`} onClick={() => onEdit(p)}>
                  <Pencil className="size-3.5" aria-hidden />
                </Button>
              )}
            </li>
          );
        })}
        <Row label="Sanctioned" value={inr(study.sanctioned)} />
        <Row label="Paid out so far" value={inr(study.paidOut)} />
        {left > 0.5 && <Row label="Still to be paid out" value={inr(left)} />}
        {study.builtUp > 0 &&
          (study.studying ? (
            <Row
              label="Interest built up so far"
              value={inr(study.builtUp)}
              hint="Added to the loan when the EMIs start. Paying it as you go keeps it from earning interest"
            />
          ) : (
            <Row label="Interest added to the loan" value={inr(study.builtUp)} />
          ))}
        {study.interestPaid > 0 && (
          <Row
            label="Interest paid while studying"
            value={inr(study.interestPaid)}
            hint={education ? "Paid each month, so nothing is added to the loan" : "Pre-EMI interest, paid each month"}
          />
        )}
      </ul>
    </SectionCard>
  );
}
