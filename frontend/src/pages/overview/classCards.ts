/**
 * The Overview's figures that are its own: the asset-class cards with their
 * day, month-to-date and year-to-date movement, the period starts they are
 * measured from, the largest holdings and the returns of each class.
 */
import { ASSET_CLASSES, type AssetClass } from "@/engines/catalog";
import { accountTitle } from "@/engines/attention";
import { addDays, fyOf } from "@/engines/dates";
import { fundDisplayName } from "@/engines/displayNames";
import { tracksXirr, type Basis, type Track } from "@/engines/growth";
import type { MemberRow, PortfolioModel } from "@/engines/portfolio";
import { periodReturn } from "@/engines/xirr";
import { assetPath } from "@/engines/catalog";
import { holdingPath } from "@/pages/shared/paths";

export interface ClassCardDef {
  key: "mf" | "shares" | "fd" | "post_office" | "real_estate";
  label: string;
  buckets?: readonly AssetClass[];
  types?: readonly string[];
  nouns: readonly [string, string];
  color: string;
  path: string;
}

export const CLASS_CARDS: readonly ClassCardDef[] = [
  { key: "mf", label: "Mutual funds", buckets: ["mf_equity", "mf_debt"], nouns: ["fund", "funds"], color: "var(--cat-equity)", path: "/investments" },
  { key: "shares", label: "Shares", buckets: ["stocks"], nouns: ["holding", "holdings"], color: "var(--cat-stocks)", path: "/investments" },
  { key: "fd", label: "Fixed deposits", types: ["fd"], nouns: ["FD", "FDs"], color: "var(--cat-fixed)", path: "/fixed" },
  { key: "post_office", label: "Post office", types: ["small_saving"], nouns: ["scheme", "schemes"], color: "var(--cat-retirement)", path: "/fixed" },
  { key: "real_estate", label: "Real estate", types: ["real_estate"], nouns: ["property", "properties"], color: "var(--cat-property)", path: "/property" },
];

export interface PeriodStarts {
  mtd: string;
  ytd: string;
  ytdLabel: "FYTD" | "YTD";
}

/** The day before the month, and before the financial or calendar year. */
export function periodStarts(asOf: string, basis: Basis): PeriodStarts {
  const mtd = addDays(`${asOf.slice(0, 7)}-01`, -1);
  if (basis === "fy") return { mtd, ytd: `${fyOf(asOf)}-03-31`, ytdLabel: "FYTD" };
  return { mtd, ytd: `${Number(asOf.slice(0, 4)) - 1}-12-31`, ytdLabel: "YTD" };
}

export interface Figure {
  amount: number;
  /** A fraction, or null when there is no base to measure it on. */
  pct: number | null;
}

export interface ClassCard {
  def: ClassCardDef;
  value: number;
  invested: number;
  count: number;
  day: Figure | null;
  sinceBuy: Figure | null;
  mtd: Figure | null;
  ytd: Figure | null;
  excluded: boolean;
  estimated: boolean;
}

interface Holding {
  trackKey: string | null;
  bucket: string;
  type: string | null;
  value: number;
  invested: number;
  open: boolean;
}

type Model = Pick<PortfolioModel, "positions" | "manual" | "closedManual" | "dayByBucket">;

const covers = (def: ClassCardDef, bucket: string, type: string | null) =>
  def.types ? type !== null && def.types.includes(type) : type === null && (def.buckets as readonly string[]).includes(bucket);

const growthOf = (tracks: readonly Track[], a: string, b: string): Figure => {
  const r = periodReturn(tracks, a, b);
  return { amount: r.growth, pct: r.ret };
};

/** The cards of the four classes holding the most, in the table's order. */
export function classCards(model: Model, tracks: readonly Track[], excluded: readonly string[], asOf: string, basis: Basis): ClassCard[] {
  const holdings: Holding[] = [
    ...model.positions.map((p) => ({ trackKey: null, bucket: p.bucket, type: null, value: p.value, invested: p.invested, open: !p.closed })),
    ...model.manual
      .filter((m) => !m.liability)
      .map((m) => ({ trackKey: `a${m.asset.id}`, bucket: m.bucket, type: m.asset.type, value: m.value, invested: m.invested, open: true })),
    ...model.closedManual.map((m) => ({ trackKey: `a${m.asset.id}`, bucket: m.bucket, type: m.asset.type, value: 0, invested: 0, open: false })),
  ];
  const typeOfTrack = new Map(holdings.filter((h) => h.trackKey).map((h) => [h.trackKey as string, h.type]));
  const assetTracks = tracks.filter((t) => !t.liability).map((t) => ({ t, type: typeOfTrack.get(t.key) ?? null }));
  const starts = periodStarts(asOf, basis);
  const yesterday = addDays(asOf, -1);

  const cards: ClassCard[] = [];
  for (const def of CLASS_CARDS) {
    const mine = holdings.filter((h) => h.open && h.value > 0 && covers(def, h.bucket, h.type));
    if (!mine.length) continue;
    const value = mine.reduce((s, h) => s + h.value, 0);
    const invested = mine.reduce((s, h) => s + h.invested, 0);
    const own = assetTracks.filter((x) => covers(def, x.t.bucket, x.type)).map((x) => x.t);
    const counted = own.filter((t) => !excluded.includes(t.bucket));

    let day: Figure | null = null;
    if (def.buckets) {
      const known = def.buckets.map((b) => model.dayByBucket[b]).filter((d): d is number => typeof d === "number");
      if (known.length) {
        const amount = known.reduce((s, d) => s + d, 0);
        day = { amount, pct: value - amount > 0 ? amount / (value - amount) : null };
      }
    } else if ((def.key === "fd" || def.key === "post_office") && own.length) {
      day = growthOf(own, yesterday, asOf);
    }
    const sinceBuy = def.key === "real_estate" && invested > 0 ? { amount: value - invested, pct: (value - invested) / invested } : null;
    cards.push({
      def,
      value,
      invested,
      count: mine.length,
      day,
      sinceBuy,
      mtd: counted.length ? growthOf(counted, starts.mtd, asOf) : null,
      ytd: counted.length ? growthOf(counted, starts.ytd, asOf) : null,
      excluded: own.length > 0 && counted.length === 0,
      estimated: counted.some((t) => t.estimated),
    });
  }
  const top = new Set([...cards].sort((a, b) => b.value - a.value).slice(0, 4));
  return cards.filter((c) => top.has(c));
}

/** "<0.01%", "0.05%", "1.2%": the size of a move, its sign shown apart. */
export function movePct(fraction: number): string {
  const f = Math.abs(fraction);
  if (f < 0.0001) return "<0.01%";
  return `${(f * 100).toFixed(f < 0.001 ? 2 : 1)}%`;
}

export interface HoldingEntry {
  key: string;
  name: string;
  acct: string | null;
  owner: string;
  bucket: AssetClass;
  value: number;
  xirr: number | null;
  path: string;
}

export const TOP_HOLDINGS = 12;

const firstName = (members: readonly Pick<MemberRow, "id" | "name">[], id: number | null) => {
  const m = id === null ? undefined : members.find((x) => x.id === id);
  return m ? m.name.trim().split(/\s+/)[0] : "Joint";
};

/** Every open holding worth something, largest first. */
export function holdingEntries(model: Pick<PortfolioModel, "positions" | "manual">, members: readonly Pick<MemberRow, "id" | "name">[]): HoldingEntry[] {
  const entries: HoldingEntry[] = [
    ...model.positions
      .filter((p) => !p.closed)
      .map((p) => ({
        key: p.key,
        name: fundDisplayName(p.instrument.name),
        acct: null,
        owner: firstName(members, p.memberId),
        bucket: p.bucket,
        value: p.value,
        xirr: p.xirr,
        path: holdingPath(p.key),
      })),
    ...model.manual
      .filter((m) => !m.liability && m.value > 0)
      .map((m) => {
        const { title, suffix } = accountTitle(m.asset.name, m.asset.institution, m.typeLabel);
        return {
          key: `a${m.asset.id}`,
          name: title,
          acct: suffix,
          owner: firstName(members, m.asset.member_id),
          bucket: m.bucket,
          value: m.value,
          xirr: m.xirr,
          path: assetPath(m.asset.type, m.asset.id),
        };
      }),
  ];
  return entries.sort((a, b) => b.value - a.value);
}

export interface ClassReturn {
  key: AssetClass;
  label: string;
  value: number;
  xirr: number;
}

/** Each class's yearly return since the first money, best first; classes without a usable one left out. */
export function returnsByClass(tracks: readonly Track[], excluded: readonly string[], asOf: string): ClassReturn[] {
  const out: ClassReturn[] = [];
  for (const c of ASSET_CLASSES) {
    if (excluded.includes(c.key)) continue;
    const withFlows = tracks.filter((t) => !t.liability && t.bucket === c.key && t.money.length > 0);
    if (!withFlows.length) continue;
    const value = withFlows.reduce((s, t) => s + t.value(asOf), 0);
    const xirr = tracksXirr(withFlows, asOf);
    if (value > 0 && xirr !== null && Math.abs(xirr) < 2) out.push({ key: c.key, label: c.label, value, xirr });
  }
  return out.sort((a, b) => b.xirr - a.xirr);
}
