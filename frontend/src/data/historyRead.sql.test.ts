import type Database from "better-sqlite3";
import { dbQuery } from "@/bridge";
import type { HistoryPoint } from "@/engines/historyRebuild";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { readHistory } from "./historyRebuild";
import { loadLedgerSnapshot } from "./portfolio";

/** The history as a row per point reads it: every value exactly as the ledger holds it. */
async function rowByRow(where = ""): Promise<Record<string, HistoryPoint[]>> {
  const out: Record<string, HistoryPoint[]> = {};
  for (const r of await dbQuery<{ key: string; date: string; value: number }>(`SELECT key, date, value FROM history ${where} ORDER BY key, date`)) {
    (out[r.key] ??= []).push({ date: r.date, value: r.value });
  }
  return out;
}

// Values whose shortest text is long, that a 15-digit rendering rounds, and the extremes.
const AWKWARD = [
  0.1 + 0.2,
  1e-7,
  1 / 3,
  -2 / 3,
  83.1234 * 0.01,
  123456789.12345679,
  -0.000123456789012345,
  9007199254740993,
  1e22,
  1.7976931348623157e308,
  -1e100,
  5e-324,
  2.2250738585072014e-308,
  1e-60,
  9.999999999999999e59,
  0,
  -0,
  63,
];

describe.skipIf(!haveSchema)("the history read a series at a time", () => {
  const ledger = withLedger();
  const put = (db: Database.Database, key: string, date: string, value: unknown) => db.prepare("INSERT INTO history(key, date, value) VALUES (?,?,?)").run(key, date, value);

  it("gives every value to the last bit, each series by date, the keys in order", async () => {
    const db = ledger.db;
    AWKWARD.forEach((v, i) => put(db, "i:1", `2020-01-${10 + i}`, v));
    AWKWARD.forEach((v, i) => put(db, `i:${10 + i}`, "2021-01-31", v));
    // Every double of a few thousand random bit patterns that is finite.
    const bits = new DataView(new ArrayBuffer(8));
    let seed = 11;
    const next = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648);
    for (let i = 0; i < 3000; i++) {
      bits.setUint32(0, next() * 2);
      bits.setUint32(4, next() * 2);
      const v = bits.getFloat64(0);
      if (Number.isFinite(v)) put(db, `r:${i % 40}`, `20${String(i).padStart(8, "0")}`, v);
      put(db, `p:${i % 30}`, `19${String(i).padStart(8, "0")}`, (next() / 997) * 10 ** ((i % 21) - 10));
    }
    // What the page could order otherwise than the ledger, and a value that is not a number.
    put(db, "odd", "2020-01-\u{1F600}", 1.5);
    put(db, "odd", "2020-01-\uFF10", 2.5);
    put(db, "text", "2020-01-31", "n/a");

    const expected = await rowByRow();
    const h = await readHistory();

    expect(Object.keys(h)).toEqual(Object.keys(expected));
    expect(h).toStrictEqual(expected);
    expect(h["i:1"].map((p) => p.value)).toStrictEqual(AWKWARD.map((v) => (Object.is(v, -0) ? 0 : v)));
  });

  it("answers in replies of whole series, a few thousand points each", async () => {
    const db = ledger.db;
    db.transaction(() => {
      for (let k = 0; k < 17; k++) for (let m = 0; m < 1000; m++) put(db, `i:${k}`, `${1970 + Math.floor(m / 12)}-${String(1 + (m % 12)).padStart(2, "0")}-28`, k + m / 7);
    })();
    const points: number[] = [];
    const read = ledger.shell.handlers.db_query;
    ledger.shell.handlers.db_query = (args) => {
      const rows = read(args) as Array<{ dates?: string }>;
      if (rows[0]?.dates !== undefined) points.push(rows.reduce((n, r) => n + (JSON.parse(r.dates!) as unknown[]).length, 0));
      return rows;
    };

    const h = await readHistory();

    expect(h).toStrictEqual(await rowByRow());
    // 17,000 points: a reply starts with the series that reaches the next 8,000.
    expect(points).toEqual([8_000, 8_000, 1_000]);
  });

  it("reads only the exchange rates into the ledger snapshot, keys matched as LIKE matches them", async () => {
    const db = ledger.db;
    put(db, "fx:USD", "2024-01-31", 83.12345678901234);
    put(db, "fx:USD", "2024-02-29", 0.1 + 0.2);
    put(db, "FX:EUR", "2024-01-31", 90.5);
    put(db, "i:1", "2024-01-31", 10);
    put(db, "gold:usd_oz", "2024-01-31", 2050.25);

    const { fxHistory } = await loadLedgerSnapshot();

    expect(fxHistory).toStrictEqual(await rowByRow("WHERE key LIKE 'fx:%'"));
    expect(Object.keys(fxHistory)).toEqual(["FX:EUR", "fx:USD"]);
  });
});
