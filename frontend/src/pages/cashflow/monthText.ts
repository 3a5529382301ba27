/**
 * The words and picks of the cash-flow page: a month's headline, its
 * biggest movers and lump sum, and what the income sources bring in a
 * month and a year. Pure, so the page and its tests share them.
 */
import type { LedgerItem, LedgerMonth } from "@/engines/cashLedger";
import { addMonths, addDays, MONTHS_LONG, MONTHS_SHORT, todayIso } from "@/engines/dates";
import type { MonthRow, Track } from "@/engines/growth";
import { amountOn, incomeByMonth, type Income } from "@/engines/income";
import { periodReturn, type PeriodReturn } from "@/engines/xirr";
import { inrShort } from "@/engines/money";
import { ASSET_CLASSES } from "@/engines/catalog";

export const monthLong = (key: string) => MONTHS_LONG[Number(key.slice(5, 7)) - 1] ?? key;
export const monthShort = (key: string) => MONTHS_SHORT[Number(key.slice(5, 7)) - 1] ?? key;

/** "5 Mar": a date without its year. */
export function dayMonth(date: string): string {
  return `${Number(date.slice(8, 10))} ${monthShort(date)}`;
}


/** A label up to its first " - " (fund names carry their plan after it). */
export const shortLabel = (label: string) => label.split(" - ")[0];

/** [previous month's key, the date's month key]. */
export function lastTwoMonths(date: string = todayIso()): [string, string] {
  const key = date.slice(0, 7);
  return [addMonths(`${key}-01`, -1).slice(0, 7), key];
}

type HeadlineRow = Pick<MonthRow, "key" | "partial" | "change" | "earned" | "fromIncome" | "notFromIncome">;

/** One line on why net worth moved in a month. */
export function monthHeadline(row: HeadlineRow): string {
  const long = monthLong(row.key);
  const soFar = row.partial ? " so far" : "";
  const m = long + soFar;
  if (Math.abs(row.change) < 0.5) return `No change in ${m}`;
  if (row.change < 0) return row.earned < 0 ? `${m}: investments fell` : `${m}: more taken out than put in`;
  const parts: Array<[number, string]> = [
    [row.earned, "investments"],
    [row.fromIncome, "income"],
    [row.notFromIncome, "money that isn't income"],
  ];
  const sorted = [...parts].sort((x, y) => y[0] - x[0]);
  const [top, second] = sorted;
  if (top[0] >= row.change - 0.5 && second[0] < 0.5) return `All of ${long}'s growth${soFar} is from ${top[1]}`;
  return `${m}: mostly from ${top[1]}`;
}

/** What the income sources should still bring in the month after `today` (0 for a month already over). */
export function incomeStillDue(incomes: ReadonlyArray<Income>, month: string, today: string): number {
  const expected = incomeByMonth(incomes, [month]).get(month)!.total;
  const inSoFar = incomeByMonth(incomes, [month], today).get(month)!.total;
  return Math.max(0, expected - inSoFar);
}

/** The line under a month's "From income": why it is what it is, or where it went. */
export function fromIncomeSub(
  row: Pick<MonthRow, "fromIncome" | "partial">,
  month: Pick<LedgerMonth, "sip" | "emiPrincipal"> | undefined,
  hasIncome: boolean,
  stillDue: number,
): string | undefined {
  if (!hasIncome) return "add income below to split this";
  // Little from income is explained by income still to come only when some is; money taken out explains it otherwise.
  if (row.fromIncome < 0.5 && row.partial && stillDue > 0.5) return "this month's income isn't all in yet";
  const words = [(month?.sip ?? 0) > 0.5 && "SIPs", (month?.emiPrincipal ?? 0) > 0.5 && "loan principal"].filter(Boolean);
  return words.length ? words.join(" and ") : undefined;
}

/** What a correction line is called, and why it is neither money nor growth. */
export const CORRECTED = "Balances corrected";
export const CORRECTED_SUB = "a balance you typed replaced the worked-out one";

/** The line under where the income went when more went out than came in: lump sums only when there were that many. */
export function fromOtherText(fromOther: number, lump: number): string {
  return lump + 0.5 >= fromOther
    ? `Plus ${inrShort(fromOther)} in lump sums paid from money that isn't income.`
    : `Plus ${inrShort(fromOther)} paid from money that isn't income (bank balances, sales, gifts).`;
}

export interface Mover extends PeriodReturn {
  track: Track;
}

/** Holdings with their growth over the month, those that moved a rupee or more, largest move first. */
export function monthMovers(tracks: ReadonlyArray<Track>, row: Pick<MonthRow, "a" | "b">): Mover[] {
  return tracks
    .map((track) => ({ track, ...periodReturn([track], row.a, row.b) }))
    .filter((m) => Math.abs(m.growth) >= 1)
    .sort((x, y) => Math.abs(y.growth) - Math.abs(x.growth));
}

export interface ClassTile {
  key: string;
  label: string;
  tracks: Track[];
  start: number;
  growth: number;
  ret: number | null;
  estimated: boolean;
}

/** A month's tiles: each asset class held at either end that moved, largest move first; `held`: whether any was held. */
export function classTiles(assets: ReadonlyArray<Track>, row: Pick<MonthRow, "a" | "b">): { tiles: ClassTile[]; held: boolean } {
  let held = false;
  const tiles: ClassTile[] = [];
  for (const c of ASSET_CLASSES) {
    const tracks = assets.filter((t) => t.bucket === c.key && (t.value(row.a) > 0.5 || t.value(row.b) > 0.5));
    if (!tracks.length) continue;
    held = true;
    const r = periodReturn(tracks, row.a, row.b);
    if (Math.abs(r.growth) < 0.5) continue;
    tiles.push({ key: c.key, label: c.label, tracks, start: r.start, growth: r.growth, ret: r.ret, estimated: tracks.some((t) => t.estimated) });
  }
  tiles.sort((x, y) => Math.abs(y.growth) - Math.abs(x.growth));
  return { tiles, held };
}

export function biggestLumpSum(month: Pick<LedgerMonth, "items"> | null | undefined): LedgerItem | null {
  let best: LedgerItem | null = null;
  for (const item of month?.items ?? []) {
    if (item.kind === "lump" && (!best || item.amount > best.amount)) best = item;
  }
  return best;
}

const MONTHS_PER_PAYMENT: Readonly<Record<string, number>> = { monthly: 1, quarterly: 3, "half-yearly": 6 };

/** A stream counts while it runs: not a one-off, not ended, starting within a month. */
export function isRunning(income: Income, today: string): boolean {
  if (income.frequency === "once") return false;
  if (income.end && income.end < today) return false;
  return !(income.start && income.start > addDays(today, 31));
}

/** What the running streams bring in a month (yearly ones apart) and in a year. */
export function incomeTotals(incomes: ReadonlyArray<Income>, today: string = todayIso()): { month: number; yearly: number } {
  let month = 0;
  let yearlyOnly = 0;
  for (const income of incomes) {
    if (!isRunning(income, today)) continue;
    const amount = amountOn(income, today);
    if (income.frequency === "yearly") yearlyOnly += amount;
    else month += amount / (MONTHS_PER_PAYMENT[income.frequency] ?? 1);
  }
  return { month, yearly: month * 12 + yearlyOnly };
}
