/**
 * National Pension System accounts: merging imported statements into the
 * account's document, the scheme split, the value path between statements
 * and a financial year's contributions.
 */
import { daysBetween } from "./dates";
import { numOf } from "./deposits";
import type { CashFlow } from "./xirr";

type Data = Record<string, unknown>;

export interface NpsContribution {
  date: string;
  particulars: string;
  employee: number;
  employer: number;
  total: number;
  ref: string;
}
export interface NpsPoint {
  date: string;
  value: number;
  contributed: number;
}
export interface NpsScheme {
  assetClass: "E" | "C" | "G" | "A";
  pfm: string;
  units: number;
  nav: number;
  value: number;
}
export interface NpsStatement {
  pran: string;
  tier: string;
  period: { from: string; to: string };
  value: number;
  totalContribution: number;
  totalWithdrawal: number;
  charges?: number | null;
  xirr?: number | null;
  schemeChoice?: string | null;
  navDate: string;
  schemes: NpsScheme[];
  contributions: NpsContribution[];
}

export const NPS_CLASSES: ReadonlyArray<{ key: NpsScheme["assetClass"]; label: string }> = [
  { key: "E", label: "Equity" },
  { key: "C", label: "Corporate bonds" },
  { key: "G", label: "Government securities" },
  { key: "A", label: "Alternative assets" },
];

const listOf = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value.filter((v) => v && typeof v === "object") as T[]) : []);
const byKey = <K extends string>(key: K) => (a: Record<K, string>, b: Record<K, string>) =>
  a[key] < b[key] ? -1 : a[key] > b[key] ? 1 : 0;

export function mergeNpsStatement(data: Data, s: NpsStatement): { data: Data; added: number; newer: boolean } {
  const out: Data = { ...data };
  const lines = listOf<NpsContribution>(data.contributions);
  const refs = new Set(lines.map((l) => l.ref));
  const fresh = s.contributions
    .filter((c) => !refs.has(c.ref))
    .map(({ date, particulars, employee, employer, total, ref }) => ({ date, particulars, employee, employer, total, ref }));
  out.contributions = [...lines, ...fresh].sort(byKey("date"));

  const point: NpsPoint = { date: s.period.to, value: s.value, contributed: s.totalContribution };
  out.points = [...listOf<NpsPoint>(data.points).filter((p) => p.date !== point.date), point].sort(byKey("date"));

  const periods = listOf<{ from: string; to: string }>(data.periods);
  if (!periods.some((p) => p.from === s.period.from && p.to === s.period.to)) periods.push({ ...s.period });
  out.periods = periods.sort(byKey("to"));

  out.pran = s.pran;
  out.tier = s.tier;
  const asOf = typeof data.as_of === "string" ? data.as_of : "";
  const newer = !asOf || s.period.to >= asOf;
  if (newer) {
    out.balance = s.value;
    out.as_of = s.period.to;
    out.contributed = s.totalContribution;
    out.withdrawn = s.totalWithdrawal;
    if (s.charges !== undefined && s.charges !== null) out.charges = s.charges;
    if (s.xirr !== undefined && s.xirr !== null) out.statement_xirr = s.xirr;
    else delete out.statement_xirr;
    if (s.schemeChoice) out.scheme_choice = s.schemeChoice;
    out.schemes = s.schemes.map(({ assetClass, pfm, units, nav, value }) => ({ assetClass, pfm, units, nav, value }));
    out.nav_date = s.navDate;
    out.source = "Protean statement";
  }
  return { data: out, added: fresh.length, newer };
}

export function npsAllocation(data: Data): Record<NpsScheme["assetClass"], number> | null {
  const schemes = listOf<NpsScheme>(data.schemes);
  const total = schemes.reduce((s, x) => s + numOf(x.value), 0);
  if (!total) return null;
  const split = { E: 0, C: 0, G: 0, A: 0 };
  for (const x of schemes) if (x.assetClass in split) split[x.assetClass] += numOf(x.value) / total;
  return split;
}

/** A value path over time and the money that went in and came out along it. */
export interface Track {
  value: (date: string) => number;
  money: CashFlow[];
}

export function npsTrack(data: Data, rate: number, asOf: string, base: (point: NpsPoint) => Track): Track | null {
  const byDate = new Map<string, NpsPoint>();
  for (const p of listOf<NpsPoint>(data.points)) byDate.set(p.date, { date: p.date, value: numOf(p.value), contributed: numOf(p.contributed) });
  const stored = [...byDate.values()].sort(byKey("date"));
  const asOfDate = typeof data.as_of === "string" ? data.as_of : "";
  const balance = numOf(data.balance);
  if (asOfDate && balance !== 0 && !byDate.has(asOfDate)) {
    const contributed = data.contributed !== undefined && data.contributed !== "" ? numOf(data.contributed) : stored[stored.length - 1]?.contributed ?? 0;
    byDate.set(asOfDate, { date: asOfDate, value: balance, contributed });
  }
  const points = [...byDate.values()].sort(byKey("date"));
  if (!points.length) return null;
  const first = points[0];
  const last = points[points.length - 1];
  const lines = listOf<NpsContribution>(data.contributions).map((c) => ({ date: c.date, total: numOf(c.total) }));
  const baseTrack = base(first);

  const money: CashFlow[] = baseTrack.money.filter((f) => f.date <= first.date);
  for (let i = 1; i < points.length; i++) {
    const p = points[i - 1];
    const q = points[i];
    const between = lines.filter((l) => l.date > p.date && l.date <= q.date);
    for (const l of between) money.push({ date: l.date, amount: l.total });
    const diff = q.contributed - p.contributed - between.reduce((s, l) => s + l.total, 0);
    if (Math.abs(diff) > 0.5) money.push({ date: q.date, amount: diff });
  }

  const value = (d: string): number => {
    if (d < first.date) return baseTrack.value(d);
    if (d >= last.date) return last.value * (1 + rate) ** (daysBetween(last.date, d) / 365);
    const qi = points.findIndex((x) => x.date >= d);
    const q = points[qi];
    const p = points[qi - 1];
    const w = daysBetween(p.date, d) / Math.max(1, daysBetween(p.date, q.date));
    const gainP = p.value - p.contributed;
    const gain = gainP + w * (q.value - q.contributed - gainP);
    const added = lines.filter((l) => l.date > p.date && l.date <= d && l.date <= q.date).reduce((s, l) => s + l.total, 0);
    return p.contributed + added + gain;
  };
  return { value, money: money.filter((f) => f.date <= asOf) };
}

export function npsFyContributions(
  data: Data,
  fy: number,
  today: string,
): { own: number; employer: number; covered: boolean; any: boolean } {
  const from = `${fy}-04-01`;
  const to = `${fy + 1}-03-31`;
  const lines = listOf<NpsContribution>(data.contributions).filter((c) => c.date >= from && c.date <= to);
  const until = to < today ? to : today;
  return {
    own: lines.reduce((s, c) => s + numOf(c.employee), 0),
    employer: lines.reduce((s, c) => s + numOf(c.employer), 0),
    covered: listOf<{ from: string; to: string }>(data.periods).some((p) => p.from <= from && p.to >= until),
    any: lines.length > 0,
  };
}
