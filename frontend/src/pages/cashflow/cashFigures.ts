/**
 * What the Cash flow screen shows of a year as it opens, as plain data: drawable without the
 * growth tracks (kept in the ledger, it draws the screen before they are built). What a person
 * opens further (another month, a class's holdings) needs the tracks.
 */
import type { LedgerMonth, LedgerSummary } from "@/engines/cashLedger";
import type { MonthRow, Track } from "@/engines/growth";
import type { CashYear } from "@/state/portfolioQueries";
import type { MonthFigures as ThisMonth } from "@/pages/shared/ThisMonthCard";
import { firstShown, keptMovers, keptTiles, type MonthChanges } from "./useMonthChanges";

/** An asset class's tile of a month, without its holdings. */
export interface TileFigures {
  key: string;
  label: string;
  start: number;
  growth: number;
  ret: number | null;
  estimated: boolean;
}

export interface MoverFigures {
  key: string;
  label: string;
  growth: number;
}

/** Where one month's change came from. */
export interface MonthFigures {
  key: string;
  flow: LedgerMonth | undefined;
  tiles: TileFigures[];
  /** Whether any asset was held at either end of the month. */
  held: boolean;
  /** The month's biggest gainers (five) and losers (two), largest first. */
  movers: MoverFigures[];
}

/** The month by month block: the year's months, and the month it shows before one is picked. */
export interface MonthsFigures {
  rows: MonthRow[];
  hasIncome: boolean;
  historyFailed: string[];
  shown: MonthFigures | null;
}

/** Why net worth moved this month, beside last month. */
export interface ChangeFigures {
  prev: MonthRow;
  cur: MonthRow;
  flow: LedgerMonth | undefined;
  mover: MoverFigures | undefined;
  hasIncome: boolean;
  incomeDue: number;
}

export interface CashFigures {
  today: string;
  /** Every part below is worked out: the figures can be kept. */
  complete: boolean;
  hasIncome: boolean;
  summary: LedgerSummary;
  /** Once the months' changes are worked out. */
  months?: MonthsFigures;
  /** Once the last two months' changes are worked out; null when there are not two. */
  change?: ChangeFigures | null;
  /** This month's income and where it went, in the financial year (whatever the basis), once worked out. */
  thisMonth?: ThisMonth | null;
}

const moverOf = (m: { track: Track; growth: number }): MoverFigures => ({ key: m.track.key, label: m.track.label, growth: m.growth });

/** The month's tiles and movers from the tracks (kept beside them once worked out), as plain data. */
export function monthFigures(data: Pick<MonthChanges, "assets" | "flows">, row: MonthRow): MonthFigures {
  const { tiles, held } = keptTiles(data.assets, row);
  const movers = keptMovers(data.assets, row);
  const gainers = movers.filter((m) => m.growth > 0).slice(0, 5);
  const losers = movers.filter((m) => m.growth < 0).slice(0, 2);
  return {
    key: row.key,
    flow: data.flows.get(row.key),
    tiles: tiles.map(({ key, label, start, growth, ret, estimated }) => ({ key, label, start, growth, ret, estimated })),
    held,
    movers: [...gainers, ...losers].sort((x, y) => y.growth - x.growth).map(moverOf),
  };
}

/** What the screen shows of the year from what is worked out of it so far. */
export function cashFigures(
  today: string,
  year: CashYear,
  months: MonthChanges | undefined,
  latest: MonthChanges | undefined,
  thisMonth?: ThisMonth | null,
): CashFigures {
  const figures: CashFigures = { today, complete: !!months && !!latest && thisMonth !== undefined, hasIncome: year.hasIncome, summary: year.year };
  if (thisMonth !== undefined) figures.thisMonth = thisMonth;
  if (months) {
    const first = firstShown(months.rows);
    figures.months = { rows: months.rows, hasIncome: months.hasIncome, historyFailed: months.historyFailed, shown: first ? monthFigures(months, first) : null };
  }
  if (latest) {
    const [prev, cur] = latest.rows;
    const mover = cur && keptMovers(latest.assets, cur)[0];
    figures.change =
      latest.rows.length < 2 ? null : { prev, cur, flow: latest.flows.get(cur.key), mover: mover && moverOf(mover), hasIncome: latest.hasIncome, incomeDue: latest.incomeDue };
  }
  return figures;
}
