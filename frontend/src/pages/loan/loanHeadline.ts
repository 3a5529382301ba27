/** The loan page's headline figures, worked out apart from the page. */
import { readNumber, goldValue } from "@/engines/catalog";
import { daysBetween, fmtDate, fmtMonth, fyLabel, fyOf } from "@/engines/dates";
import {
  closeToday,
  loanTax,
  section80EWindow,
  studySummary,
  vehicleValue,
  type LoanSummary,
} from "@/engines/loans/cost";
import type { LoanData, LoanPlan } from "@/engines/loans/schedule";
import { inr, inrShort } from "@/engines/money";
import type { Kpi } from "@/ui";
import { durationText } from "./loanText";

type Entry = Record<string, unknown>;

interface HeadlineInput {
  data: LoanData;
  plan: LoanPlan;
  summary: LoanSummary;
  kind: "standard" | "short" | "education" | "gold" | "consumer";
  closed: boolean;
  close: ReturnType<typeof closeToday>;
  vehicle: ReturnType<typeof vehicleValue>;
  study: ReturnType<typeof studySummary>;
  goldPerGram: number | null;
  today: string;
  vehicleKind: boolean;
}

/** The four headline cells, chosen by the kind's set of figures. */
export function headline(h: HeadlineInput): Kpi[] {
  const { data, plan, summary: s, closed, close, today } = h;
  const closedOn = typeof (data.closed as Entry | undefined)?.date === "string" ? String((data.closed as Entry).date) : null;
  const first: Kpi = closed
    ? { label: "Repaid", value: inrShort(s.principal), sub: closedOn ? `closed ${fmtDate(closedOn)}` : "closed" }
    : {
        label: "Outstanding",
        value: inrShort(s.outstanding),
        sub: [`${Math.round(s.repaidPct * 100)}% of ${inrShort(s.principal)} repaid`, s.prepaid > 0 ? `${inrShort(s.prepaid)} prepaid` : null]
          .filter(Boolean)
          .join(" · "),
      };
  const emiCell = (long: boolean): Kpi => ({
    label: "EMI",
    value: inr(s.emi),
    sub: closed
      ? `at ${s.rate.toFixed(2)}%`
      : [
          long ? (s.nextDue ? `next ${fmtDate(s.nextDue.date)}` : "no EMIs left") : `${s.emisPaid} of ${s.emisTotal} paid`,
          s.emiThen !== null ? `then ${inr(s.emiThen)}` : null,
          long ? `${s.rate.toFixed(2)}% ${plan.floating ? "floating" : "fixed"}` : null,
        ]
          .filter(Boolean)
          .join(" · "),
  });
  const end: Kpi = {
    label: closed ? "Planned end" : "Ends",
    value: s.endDate ? fmtMonth(s.endDate) : "—",
    sub:
      s.monthsSooner > 0
        ? `${durationText(s.monthsSooner)} sooner than first agreed`
        : s.monthsSooner < 0
          ? `${durationText(s.monthsSooner)} later than first agreed`
          : "as first agreed",
  };
  const closeCell: Kpi = close
    ? {
        label: "To close today",
        value: inrShort(close.total),
        sub: close.lockInUntil
          ? `lock-in until ${fmtDate(close.lockInUntil)}`
          : close.charge > 0
            ? `incl. ${inr(close.charge)} charge`
            : "no foreclosure charge",
      }
    : { label: "To close today", value: "—" };

  switch (h.kind) {
    case "short": {
      let third: Kpi;
      if (h.vehicleKind) {
        const v = h.vehicle;
        const diff = v ? v.value - s.outstanding : 0;
        third = v
          ? {
              label: "Vehicle value",
              value: inrShort(v.value),
              sub: closed ? "yours, loan repaid" : diff >= 0 ? `${inrShort(diff)} more than you owe` : `you owe ${inrShort(-diff)} more than it's worth`,
            }
          : { label: "Vehicle value", value: "—", sub: "add the on-road price" };
      } else {
        third = {
          label: "Cost of borrowing",
          value: inrShort(s.totalCost),
          sub: [
            s.repaidPerRupee !== null ? `₹${s.repaidPerRupee.toFixed(2)} for every ₹1` : null,
            s.effectiveRate !== null ? `${(s.effectiveRate * 100).toFixed(2)}% effective` : null,
          ]
            .filter(Boolean)
            .join(" · "),
        };
      }
      return [first, emiCell(false), third, closed ? end : closeCell];
    }
    case "education": {
      const st = h.study;
      if (st?.studying) {
        const paidEachMonth = plan.preEmi === "paid";
        return [
          {
            label: "Owed today",
            value: inrShort(s.outstanding),
            sub: paidEachMonth ? "interest paid each month" : `incl. ${inr(st.builtUp)} interest built up`,
          },
          { label: "Paid out", value: inrShort(st.paidOut), sub: `of ${inrShort(st.sanctioned)} sanctioned` },
          paidEachMonth
            ? { label: "Interest paid", value: inr(st.interestPaid), sub: "while studying" }
            : { label: "Interest built up", value: inr(st.builtUp), sub: "added to the loan when EMIs start" },
          { label: "EMIs start", value: fmtMonth(st.emiStart), sub: `about ${inr(st.firstEmi)} a month` },
        ];
      }
      const fy = fyOf(today);
      const tax = loanTax(data, fy);
      const w = section80EWindow(data, today);
      const left = w ? Math.max(0, w.lastFy - fy + (fy >= w.firstFy && fy <= w.lastFy ? 1 : 0)) : null;
      return [
        first,
        emiCell(false),
        {
          label: "80E interest this year",
          value: inr(tax.interest),
          sub: tax.inWindow ? "deductible in full (old regime)" : "outside the 80E years",
        },
        w ? { label: "80E years left", value: String(left), sub: `${fyLabel(w.firstFy)} to ${fyLabel(w.lastFy)}` } : { label: "80E years left", value: "—" },
      ];
    }
    case "gold": {
      const grams = readNumber(data.grams);
      const karat = readNumber(data.karat, 22);
      const owed = close ? close.owed + close.interest : s.outstanding;
      const value = h.goldPerGram && grams > 0 ? goldValue(grams, karat, h.goldPerGram) : 0;
      const monthsLeft = s.endDate ? Math.round(daysBetween(today, s.endDate) / 30.44) : null;
      const owedCell: Kpi = { label: "Owed today", value: inrShort(owed), sub: `${inr(close?.interest ?? 0)} interest so far` };
      return [
        closed ? first : owedCell,
        { label: "Gold value", value: value > 0 ? inrShort(value) : "—", sub: grams > 0 ? `${grams} g · ${karat}K` : "add the grams" },
        { label: "Loan against gold", value: value > 0 ? `${Math.round((owed / value) * 100)}%` : "—", sub: "of the gold's value today" },
        {
          label: closed ? "Was due" : "Due",
          value: s.endDate ? fmtDate(s.endDate) : "—",
          sub: monthsLeft !== null && monthsLeft > 0 ? `in ${durationText(monthsLeft)}` : undefined,
        },
      ];
    }
    case "consumer": {
      const price = readNumber(data.price);
      const real = s.totalCost - readNumber(data.discount);
      return [
        first,
        emiCell(false),
        {
          label: "Real cost",
          value: inr(real),
          sub: price > 0 ? `${((real / price) * 100).toFixed(1)}% on top of the price` : "interest, GST and fees, less any discount",
        },
        end,
      ];
    }
    default:
      return [
        first,
        emiCell(true),
        {
          label: "Interest paid",
          value: inrShort(s.interestPaid),
          sub: closed ? `${inr(s.chargesTotal)} in charges` : `${inrShort(s.interestToCome)} still to come`,
        },
        end,
      ];
  }
}
