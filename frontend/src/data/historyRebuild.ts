/**
 * Rebuilds the month-end series of the `history` table: each held
 * instrument, each foreign currency and gold, every series failing alone.
 */
import { dbBatch, dbQuery, errorText, getSetting, openLedger, setSetting, type Param } from "@/bridge";
import { todayIso } from "@/engines/dates";
import { historyRebuildDue, monthEndSeries, type HistoryPoint, type SeriesPoint } from "@/engines/historyRebuild";
import { quoteUnit } from "@/engines/priceRefresh";
import { singleFlight } from "./concurrency";
import { market, type InstrumentRow } from "./market";
import { storedQuoteScale } from "./priceRefresh";

export interface HistoryResult {
  updated: number;
  failed: string[];
  skipped: string[];
}

/** What a rebuild reads of the ledger; the portfolio's snapshot carries all of it. */
export interface HistoryLedger {
  instruments: InstrumentRow[];
  txns: Array<{ instrument_id: number; date: string }>;
  assets: Array<{ currency: string | null }>;
}

export async function loadHistoryLedger(): Promise<HistoryLedger> {
  const [instruments, txns, assets] = await Promise.all([
    dbQuery<InstrumentRow>("SELECT i.*, s.category AS mf_category FROM instruments i LEFT JOIN mf_schemes s ON s.code = i.amfi_code"),
    dbQuery<{ instrument_id: number; date: string }>("SELECT instrument_id, date FROM transactions ORDER BY date, id"),
    dbQuery<{ currency: string | null }>("SELECT currency FROM assets ORDER BY id"),
  ]);
  return { instruments, txns, assets };
}

// The history is read as one row per series (its dates and its values as JSON arrays), whole
// series to a reply of about this many points: a row per point parsed at once held the window's
// main thread for tens of milliseconds on a large ledger.
const SERIES_PIECE_POINTS = 8_000;

// The first key of each reply's series, a reply starting afresh wherever the points before a
// series reach another multiple of SERIES_PIECE_POINTS.
const seriesStartsSql = (like: boolean) =>
  [
    "SELECT key FROM (",
    "SELECT key, piece, lag(piece) OVER (ORDER BY key) AS prev FROM (",
    `SELECT key, (sum(count(*)) OVER (ORDER BY key) - count(*)) / ? AS piece FROM history${like ? " WHERE key LIKE ?" : ""} GROUP BY key`,
    ")) WHERE prev IS NULL OR piece <> prev ORDER BY key",
  ].join("\n");

// Values go as text with 18 significant digits: enough to name every double, and written exactly
// enough by the ledger's SQLite for values between 1e-60 and 1e60 (its own shortest form, as in
// group_concat or its JSON, keeps only 15). A series holding anything else, or a date that is not
// printable ASCII (whose order in the page could differ from the ledger's), is read row by row.
const seriesSql = (upTo: boolean, like: boolean) =>
  [
    "SELECT key, json_group_array(date) AS dates, '[' || group_concat(printf('%!.17e', value), ',') || ']' AS vals,",
    "min(typeof(value) = 'real' AND (value = 0 OR abs(value) BETWEEN 1e-60 AND 1e60) AND date NOT GLOB '*[^ -~]*') AS plain",
    `FROM history WHERE key >= ?${upTo ? " AND key < ?" : ""}${like ? " AND key LIKE ?" : ""} GROUP BY key ORDER BY key`,
  ].join("\n");

/** The read that starts every read of the whole history. */
export const HISTORY_STARTS_SQL = seriesStartsSql(false);

const SERIES_ROWS_SQL = "SELECT date, value FROM history WHERE key = ? ORDER BY date";

interface SeriesRow {
  key: string;
  dates: string;
  vals: string;
  plain: number;
}

/**
 * The dates of one read, each held once however many series have it (most series have the same
 * month ends), and each series' list of dates taken apart once however many series have it.
 */
interface ReadDates {
  dates: Map<string, string>;
  lists: Map<string, string[]>;
}

function datesOf(text: string, read: ReadDates): string[] {
  let list = read.lists.get(text);
  if (!list) {
    list = (JSON.parse(text) as string[]).map((d) => {
      let date = read.dates.get(d);
      if (date === undefined) read.dates.set(d, (date = d));
      return date;
    });
    read.lists.set(text, list);
  }
  return list;
}

/** A series from its row; null when it is to be read row by row, or came in another order than by date. */
function seriesOf(row: SeriesRow, read: ReadDates): HistoryPoint[] | null {
  if (row.plain !== 1) return null;
  const dates = datesOf(row.dates, read);
  const values = JSON.parse(row.vals) as number[];
  const points: HistoryPoint[] = new Array(dates.length);
  for (let i = 0; i < dates.length; i++) {
    if (i > 0 && !(dates[i - 1] < dates[i])) return null;
    points[i] = { date: dates[i], value: values[i] };
  }
  return points;
}

async function readPiece(sql: string, params: Param[], dates: ReadDates): Promise<Array<[string, HistoryPoint[]]>> {
  const series: Array<[string, HistoryPoint[] | null]> = (await dbQuery<SeriesRow>(sql, params)).map((r) => [r.key, seriesOf(r, dates)]);
  return Promise.all(series.map(async ([key, points]): Promise<[string, HistoryPoint[]]> => [key, points ?? (await dbQuery<HistoryPoint>(SERIES_ROWS_SQL, [key]))]));
}

/**
 * Every dated series of the history by key (those whose key is `like` the pattern given), each
 * by date. The replies, asked for at once, are taken apart as each comes in; each holds whole
 * series of a range of keys, so a write landing between them never splits or repeats a series.
 */
export async function readHistory(like?: string): Promise<Record<string, HistoryPoint[]>> {
  const filter = like === undefined ? [] : [like];
  const starts = await dbQuery<{ key: string }>(seriesStartsSql(like !== undefined), [SERIES_PIECE_POINTS, ...filter]);
  const dates: ReadDates = { dates: new Map(), lists: new Map() };
  const pieces = await Promise.all(
    starts.map(({ key }, i) => {
      const next = starts[i + 1]?.key;
      return readPiece(seriesSql(next !== undefined, like !== undefined), [key, ...(next === undefined ? [] : [next]), ...filter], dates);
    }),
  );
  const out: Record<string, HistoryPoint[]> = {};
  for (const piece of pieces) for (const [key, points] of piece) out[key] = points;
  return out;
}

const GOLD = "GC=F";
const YEARS_OF_RATES = 10;

/** Rebuilds every series; what it writes goes only into the ledger open as it began. */
export async function rebuildHistory(ledger?: HistoryLedger): Promise<HistoryResult> {
  const on = await openLedger();
  const { instruments, txns, assets } = ledger ?? (await loadHistoryLedger());
  const today = todayIso();
  const result: HistoryResult = { updated: 0, failed: [], skipped: [] };
  const firstDate = txns.reduce<string | null>((m, t) => (m === null || t.date < m ? t.date : m), null);
  const firstYear = Number((firstDate ?? today).slice(0, 4));

  const writeSeries = async (key: string, points: SeriesPoint[]) => {
    const since = `${firstYear}-01-01`;
    const kept = key.startsWith("gold") || key.startsWith("fx") ? points : points.filter((p) => p.date >= since);
    const series = monthEndSeries(kept, today);
    if (!series.length) return;
    await dbBatch(series.map((p) => ({ sql: "INSERT OR REPLACE INTO history(key, date, value) VALUES (?,?,?)", params: [key, p.date, p.nav] })), on);
    result.updated += 1;
  };

  const heldIds = new Set(txns.map((t) => t.instrument_id));
  const held = instruments.filter((i) => heldIds.has(i.id));
  const scales = new Map<string, number>();
  const foreign = held.filter((i) => i.kind !== "mf" && i.symbol && i.currency !== "INR").map((i) => String(i.symbol));
  if (foreign.length) {
    try {
      for (const q of await market.quotes([...new Set(foreign)])) scales.set(q.symbol, quoteUnit(q.currency).scale);
    } catch {
      /* the stored scales stand in */
    }
  }

  for (const i of held) {
    try {
      if (i.kind === "mf" && i.amfi_code) {
        await writeSeries(`i:${i.id}`, await market.mfHistory(i.amfi_code));
      } else if (i.symbol) {
        const points = await market.historyWeekly(i.symbol);
        const scale = scales.get(i.symbol) ?? (await storedQuoteScale(i.id));
        await writeSeries(`i:${i.id}`, points.map((p) => ({ date: p.date, nav: p.nav * scale })));
      } else {
        result.skipped.push(i.name);
      }
    } catch (e) {
      result.failed.push(`${i.name}: ${errorText(e)}`);
    }
  }

  const currencies = new Set<string>(["USD"]);
  for (const c of [...instruments.map((i) => i.currency), ...assets.map((a) => a.currency)]) if (c) currencies.add(c);
  currencies.delete("INR");
  const start = `${Math.min(firstYear, Number(today.slice(0, 4)) - YEARS_OF_RATES)}-01-01`;
  for (const c of currencies) {
    try {
      await writeSeries(`fx:${c}`, await market.fxHistory(c, start));
    } catch (e) {
      result.failed.push(`${c} rates: ${errorText(e)}`);
    }
  }

  try {
    await writeSeries("gold:usd_oz", await market.history(GOLD));
  } catch (e) {
    result.failed.push(`Gold: ${errorText(e)}`);
  }

  await setSetting("history_updated_at", new Date().toISOString(), on);
  await setSetting("history_incomplete", result.failed.length ? JSON.stringify({ month: today.slice(0, 7), names: result.failed }) : "", on);
  return result;
}

async function ensure(today: string): Promise<HistoryResult | null> {
  const [updatedAt, incomplete] = await Promise.all([getSetting("history_updated_at"), getSetting("history_incomplete")]);
  if (!historyRebuildDue(updatedAt, incomplete, today, Date.now())) return null;
  return rebuildHistory();
}

/**
 * Rebuilds the history when this month has none yet, or hourly while this
 * month's rebuild left something out. Null when nothing ran; overlapping
 * calls share one check.
 */
export const ensureHistory: (today?: string) => Promise<HistoryResult | null> = singleFlight((today: string = todayIso()) =>
  ensure(today),
);
