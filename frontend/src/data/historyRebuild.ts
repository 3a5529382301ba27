/**
 * Rebuilds the month-end series of the `history` table: each held
 * instrument, each foreign currency and gold, every series failing alone.
 */
import { dbBatch, dbQuery, errorText, getSetting, openLedger, setSetting } from "@/bridge";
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

export async function readHistory(): Promise<Record<string, HistoryPoint[]>> {
  const out: Record<string, HistoryPoint[]> = {};
  for (const r of await dbQuery<{ key: string; date: string; value: number }>("SELECT key, date, value FROM history ORDER BY key, date")) {
    (out[r.key] ??= []).push({ date: r.date, value: r.value });
  }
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
