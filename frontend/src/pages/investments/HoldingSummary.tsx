/** The four figures at the top of a holding's page: value, invested, gain and XIRR. */
import { fmtDate, daysBetween, todayIso } from "@/engines/dates";
import { lotInputs } from "@/engines/corporateActions";
import { fifoLots } from "@/engines/gains";
import { fmtForeign, fmtNum, fmtUnits, inrChange, inrShort, MINUS, pct } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import type { TransactionRow } from "@/data/records";
import { SummaryBlock, type Kpi } from "@/ui";
import { signedPct } from "@/engines/signs";
import { isRupee } from "./holdingText";

/** A price as the page shows it: rupees with two decimals, else in the instrument's currency. */
export function priceText(price: number, currency: string | null | undefined): string {
  return isRupee(currency) ? fmtNum(price, 2) : fmtForeign(price, currency as string);
}

const isShare = (kind: string) => kind === "stock" || kind === "etf";

/** FIFO cost per unit held and the number of open lots that carry a cost, in the instrument's currency. */
export function openCost(transactions: ReadonlyArray<TransactionRow>): { perUnit: number | null; lots: number } {
  const { open } = fifoLots(lotInputs(transactions));
  const units = open.reduce((s, l) => s + l.units, 0);
  const cost = open.reduce((s, l) => s + l.cost, 0);
  return { perUnit: units > 1e-6 && cost > 0 ? cost / units : null, lots: open.filter((l) => l.cost > 0).length };
}

export function valueLabel(p: Position, today: string): string {
  if (p.closed) return "Sold for";
  if (isShare(p.instrument.kind) && p.priceDate && daysBetween(p.priceDate, today) > 7) return "Value · last price";
  return "Value today";
}

export function HoldingSummary({ position: p, transactions }: { position: Position; transactions: ReadonlyArray<TransactionRow> }) {
  const today = todayIso();
  const currency = p.instrument.currency;
  let valueSub: string;
  if (p.closed) valueSub = "all units sold or switched out";
  else if (p.noFx) valueSub = `No ${currency} exchange rate yet`;
  else if (p.noPrice || p.price === null) valueSub = "No price yet";
  else valueSub = `${fmtUnits(p.units)} units × ${priceText(p.price, currency)} · ${fmtDate(p.priceDate)}`;

  let investedSub: React.ReactNode = "cost of units held (first in, first out)";
  if (p.shortUnits > 0) investedSub = `${fmtNum(p.shortUnits, 3)} units sold with no purchase on record`;
  else if (!p.closed) {
    const cost = openCost(transactions);
    if (cost.perUnit !== null && cost.lots > 1) {
      const each = isRupee(currency) ? `₹${fmtNum(cost.perUnit, 2)}` : fmtForeign(cost.perUnit, currency);
      investedSub = (
        <span title="What you paid for the units you hold ÷ those units (sold units leave oldest first)">
          avg {each} a {p.instrument.kind === "mf" ? "unit" : "share"} · {cost.lots} buys
        </span>
      );
    }
  }

  const gain = p.closed ? p.realized : p.value - p.invested;
  const gainSub: string[] = [];
  if (!p.closed && p.invested > 0) gainSub.push(`${gain < 0 ? MINUS : "+"}${pct(Math.abs(gain) / p.invested)} on cost`);
  if (!p.closed && p.dividends > 0) gainSub.push(`plus ${inrShort(p.dividends)} dividends`);

  const kpis: Kpi[] = [
    { label: valueLabel(p, today), value: inrShort(p.closed ? p.proceeds : p.value), sub: valueSub },
    { label: "Invested", value: inrShort(p.invested), sub: investedSub },
    { label: p.closed ? "Realised" : "Gain", value: inrChange(gain), sub: gainSub.join(" · ") || undefined },
    { label: "XIRR", value: signedPct(p.xirr), sub: "a year, on actual dates" },
  ];
  return <SummaryBlock kpis={kpis} />;
}
