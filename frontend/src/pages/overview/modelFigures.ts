/**
 * Every figure of the Overview that comes from the valued portfolio (and the cash sources its
 * next twelve months count), as one plain object: kept in the ledger beside the track figures, so
 * a start draws the whole screen before the model is built again, and compared card by card with
 * what is on view, so a card is drawn again only when its own figures changed.
 */
import type { CashSources } from "@/data/portfolio";
import { pricesUpdatedDetail } from "@/engines/attention";
import { projectCashFlow, type ProjectionMonth } from "@/engines/cashLedger";
import { refreshIssues } from "@/engines/portfolio";
import type { Check, Event, MemberRow, NetWorthChange, PortfolioModel, PortfolioTotals } from "@/engines/portfolioTypes";
import { holdingEntries, TOP_HOLDINGS, type HoldingEntry } from "./classCards";

export interface NetWorthFigures {
  totals: Pick<PortfolioTotals, "netWorth" | "xirr" | "invested" | "dayChange" | "assets" | "liabilities" | "lifeCover" | "lifePolicies" | "healthCover">;
  change: NetWorthChange | null;
  /** Open holdings and assets, liabilities left out. */
  holdings: number;
}

export interface NextTwelveFigures {
  months: ProjectionMonth[];
  /** The sources were read and hold no income. */
  noIncome: boolean;
}

export interface LargestFigures {
  top: HoldingEntry[];
  /** Every holding worth something, and their value. */
  count: number;
  total: number;
  otherValue: number;
}

export interface PriceStatusFigures {
  pricesUpdatedAt: string | null;
  refreshIssues: { holdings: number; sources: number } | null;
  lastPriceDate: string | null;
}

export interface MemberFigure {
  member: { id: number; name: string; color: string | null };
  net: number;
  pct: number;
}

export interface ModelFigures {
  /** Nothing recorded yet: the screen shows how to start. */
  empty: boolean;
  /** The settings the screen reads (the family's name, the markets strip). */
  settings: Record<string, string>;
  status: PriceStatusFigures;
  netWorth: NetWorthFigures;
  allocation: PortfolioModel["allocation"];
  nextTwelve: NextTwelveFigures;
  largest: LargestFigures;
  completeness: Pick<PortfolioModel, "completeness" | "checks">;
  /** The first of what falls due, as many as the card lists. */
  events: Event[];
  byMember: MemberFigure[];
}

/** The settings the Overview draws from. */
export const OVERVIEW_SETTINGS = ["family_name", "market_strip_hidden", "market_indicators"] as const;
/**
 * Settings the ledger's change count leaves out (a refresh's record of itself and the markets
 * strip): not taken from what was kept, but read afresh beside it.
 */
export const STATUS_SETTINGS = ["prices_updated_at", "prices_refresh_failed", "market_indicators"] as const;

/** How many events the card lists. */
export const EVENTS_SHOWN = 6;
/** How many of a month's items the chart's tooltip names, the largest first. */
export const MONTH_ITEMS_SHOWN = 5;

/** The months to come from the holdings and sources; null sources: not read yet. */
export function nextTwelveOf(manual: PortfolioModel["manual"], sources: CashSources | null, today: string): NextTwelveFigures {
  const months = projectCashFlow(
    manual.map((m) => ({ name: m.asset.name, type: m.asset.type, data: m.data, liability: m.liability })),
    today,
    12,
    { incomes: sources?.incomes ?? [], sips: sources?.sips ?? [] },
  ).map((m) => ({
    ...m,
    // Only the largest are ever named (a month's totals are its own fields): on a large ledger every
    // due of every holding was most of what was kept, and written and compared on every visit.
    items: [...m.items].sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount)).slice(0, MONTH_ITEMS_SHOWN),
  }));
  return { months, noIncome: !!sources && sources.incomes.length === 0 };
}

export function largestOf(entries: readonly HoldingEntry[]): LargestFigures {
  const total = entries.reduce((s, e) => s + e.value, 0);
  const top = entries.slice(0, TOP_HOLDINGS);
  return { top, count: entries.length, total, otherValue: total - top.reduce((s, e) => s + e.value, 0) };
}

/** The Overview's figures of `p` on `today`; `members` name the holdings' owners. */
export function modelFiguresOf(
  p: PortfolioModel,
  settings: Readonly<Record<string, string>>,
  members: readonly Pick<MemberRow, "id" | "name">[],
  sources: CashSources | null,
  today: string,
): ModelFigures {
  const t = p.totals;
  const kept: Record<string, string> = {};
  for (const k of OVERVIEW_SETTINGS) if (settings[k] !== undefined) kept[k] = settings[k];
  return {
    empty: p.positions.length === 0 && p.manual.length === 0,
    settings: kept,
    status: { pricesUpdatedAt: p.pricesUpdatedAt, refreshIssues: p.refreshIssues, lastPriceDate: p.lastPriceDate },
    netWorth: {
      totals: {
        netWorth: t.netWorth,
        xirr: t.xirr,
        invested: t.invested,
        dayChange: t.dayChange,
        assets: t.assets,
        liabilities: t.liabilities,
        lifeCover: t.lifeCover,
        lifePolicies: t.lifePolicies,
        healthCover: t.healthCover,
      },
      change: p.change,
      holdings: p.positions.filter((x) => !x.closed).length + p.manual.filter((m) => !m.liability).length,
    },
    allocation: p.allocation,
    nextTwelve: nextTwelveOf(p.manual, sources, today),
    largest: largestOf(holdingEntries(p, members)),
    completeness: { completeness: p.completeness, checks: p.checks },
    events: p.events.slice(0, EVENTS_SHOWN),
    byMember: p.byMember.map((m) => ({
      member: { id: m.member.id, name: m.member.name, color: typeof m.member.color === "string" ? m.member.color : null },
      net: m.net,
      pct: m.pct,
    })),
  };
}

/**
 * The kept figures with the settings the change count leaves out as they stand now (`now`: a
 * key missing is cleared), as the live model lays them over what it read.
 */
export function withStatusNow(figures: ModelFigures, now: Readonly<Record<string, string>>): ModelFigures {
  const settings = { ...figures.settings };
  if (now.market_indicators === undefined) delete settings.market_indicators;
  else settings.market_indicators = now.market_indicators;
  const updated = now.prices_updated_at || null;
  return {
    ...figures,
    settings,
    status: { ...figures.status, pricesUpdatedAt: updated, refreshIssues: refreshIssues(now.prices_refresh_failed) },
    completeness: {
      ...figures.completeness,
      checks: figures.completeness.checks.map((c) => (c.id === "prices" && c.done ? { ...c, detail: pricesUpdatedDetail(updated) } : c)),
    },
  };
}

const same = (a: unknown, b: unknown) => a === b || JSON.stringify(a) === JSON.stringify(b);

/**
 * `next`, with each part (a card's figures) that holds the same figures as in `shown` taken from
 * `shown`: a card drawn from a part it already has is not drawn again. `shown` itself when
 * nothing changed.
 */
export function sharedWith<T extends object>(shown: T | undefined, next: T): T {
  if (!shown || shown === next) return next;
  const out = { ...next };
  let changed = Object.keys(shown).length !== Object.keys(next).length;
  for (const k of Object.keys(next) as Array<keyof T>) {
    if (same(shown[k], next[k])) out[k] = shown[k];
    else changed = true;
  }
  return changed ? out : shown;
}
