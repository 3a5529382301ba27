/**
 * The AMFI scheme master in the ledger: finding a fund's scheme by name,
 * keeping the list fresh, searching it for the pickers and linking an
 * instrument to a scheme.
 */
import { dbExecute, dbQuery, dbQueryOne, getSetting, invoke, onLedger, setSetting, tablesWritten, type LedgerRef } from "@/bridge";
import { fundKeyWords, matchSchemeByName } from "@/engines/funds";

export interface SchemeRow {
  code: string;
  name: string;
  nav: number | null;
  nav_date: string | null;
  category: string | null;
  isin_growth: string | null;
}

const like = (word: string) => `%${word}%`;

export async function findSchemeCodeByName(name: string): Promise<string | null> {
  const words = fundKeyWords(name);
  if (!words.length) return null;
  const rows = await dbQuery<{ code: string; name: string }>(
    "SELECT code, name FROM mf_schemes WHERE isin_growth IS NULL AND isin_reinv IS NULL AND " +
      words.map(() => "name LIKE ?").join(" AND ") +
      " LIMIT 200",
    words.map(like),
  );
  return matchSchemeByName(name, rows);
}

const SIX_HOURS_MS = 21_600_000;

export async function syncAmfiSchemes(force = false, now: () => Date = () => new Date(), on?: LedgerRef): Promise<number | null> {
  if (!force) {
    const last = Date.parse((await getSetting("amfi_synced_at")) ?? "");
    if (Number.isFinite(last) && now().getTime() - last < SIX_HOURS_MS) return null;
  }
  const count = await invoke<number>("market_amfi_sync", onLedger(on));
  // Written in the program, not through the statements the caches hear of. The list is
  // written in one transaction once it is downloaded, so a sync that failed wrote nothing.
  tablesWritten(["mf_schemes"]);
  await setSetting("amfi_synced_at", now().toISOString(), on);
  return count;
}

export async function searchSchemes(text: string): Promise<SchemeRow[]> {
  const count = await dbQueryOne<{ n: number }>("SELECT count(*) AS n FROM mf_schemes");
  if (!count || !count.n) await syncAmfiSchemes(true);
  const words = text.trim().split(/\s+/).filter(Boolean).slice(0, 6);
  if (!words.length) return [];
  return dbQuery<SchemeRow>(
    "SELECT code, name, nav, nav_date, category, isin_growth FROM mf_schemes WHERE " +
      words.map(() => "name LIKE ?").join(" AND ") +
      "\nORDER BY (name LIKE '%Direct%') DESC, (name LIKE '%Growth%') DESC, length(name) LIMIT 40",
    words.map(like),
  );
}

export async function linkSchemeCode(instrumentId: number, code: string): Promise<void> {
  const other = await dbQueryOne<{ name: string }>("SELECT name FROM instruments WHERE amfi_code = ? AND id != ?", [code, instrumentId]);
  if (other) throw new Error(`That scheme is already tracked as “${other.name}”.`);
  await dbExecute("UPDATE instruments SET amfi_code = ? WHERE id = ? AND kind = 'mf'", [code, instrumentId]);
}
