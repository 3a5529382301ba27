/** The sentences of a deposit's rate check, from the engine's findings. */
import { daysBetween, fmtDate } from "@/engines/dates";
import { inr } from "@/engines/money";
import { slabLabel, tenorLabel, type Bank } from "@/engines/rateCards";
import { cardSeen, RATE_MARGIN, STALE_DAYS, type HoldingComparison, type RenewalAdvice, type TermCheck } from "@/engines/rateCheck";

export const rateText = (r: number) => `${r.toFixed(2)}%`;

/** " (card of 5 Jun 2024; rates may have changed since)" after a finding that rests on an outdated card, else "". */
const cardAge = (c: TermCheck) => (c.outdated && c.card ? ` (card of ${fmtDate(cardSeen(c.card))}; rates may have changed since)` : "");

export function verdictText(c: TermCheck): string {
  return c.verdict === "no_card" ? verdictWords(c) : verdictWords(c) + cardAge(c);
}

function verdictWords(c: TermCheck): string {
  switch (c.verdict) {
    case "best":
      return "Best on offer";
    case "below_card":
      return `${rateText((c.cardRate ?? 0) - c.rate)} below the card`;
    case "longer_paid_more":
      return `${slabLabel(c.bestOnCard!.slab)} paid ${rateText(c.bestOnCard!.rate)}`;
    case "elsewhere_more":
      return `${c.elsewhere!.bank.name} paid ${rateText(c.elsewhere!.rate)}`;
    default:
      return "No card for this date";
  }
}

export function renewalLine(a: RenewalAdvice, bank: Bank, today: string): { lead: string; rest: string } | null {
  if (!a.best) return null;
  const other = a.elsewhere[0];
  let rest = ` pays the most at ${bank.name}`;
  if (other && other.rate - a.best.rate > RATE_MARGIN + 1e-9) rest += `; ${other.bank.name} pays ${rateText(other.rate)} for the same length`;
  rest += ".";
  if (a.outdated) rest += ` From the card of ${fmtDate(a.seen)}; rates may have changed since.`;
  else if (daysBetween(a.seen, today) > STALE_DAYS) rest += ` Card last checked ${fmtDate(a.seen)}.`;
  return { lead: `${tenorLabel(a.best.length)} at ${rateText(a.best.rate)}`, rest };
}

export function pastTermsLine(checks: ReadonlyArray<TermCheck>): string | null {
  const carded = checks.filter((c) => c.verdict !== "no_card");
  if (!carded.length) return null;
  const n = carded.length;
  const misses = carded.filter((c) => c.verdict !== "best");
  if (!misses.length) return `${n === 1 ? "The term" : `All ${n} terms`} took the best rate on offer that day.`;
  const shown = misses.slice(0, 2).map((c) => `Term ${c.index + 1} at ${rateText(c.rate)}: ${verdictText(c)}`);
  const more = misses.length > 2 ? ` · ${misses.length - 2} more` : "";
  return `${n - misses.length} of ${n} took the best rate on offer. ${shown.join(" · ")}${more}`;
}

/** The best strategy when it beat the terms by more than ₹1 and 0.1 %, else null. */
export function betterStrategy(c: HoldingComparison) {
  if (c.actual === null || !c.strategies.length) return null;
  const best = c.strategies.reduce((a, b) => (b.value > a.value ? b : a));
  const diff = best.value - c.actual;
  return diff > Math.max(1, 0.001 * c.actual) ? { ...best, diff } : null;
}

export function wholeHoldingLine(c: HoldingComparison): string | null {
  if (c.skipped || !c.strategies.length) return null;
  const better = betterStrategy(c);
  return better ? `${better.label} would have made ${inr(better.diff)} more by ${fmtDate(c.asOf)}.` : "Your terms did as well as rolling any single length.";
}
