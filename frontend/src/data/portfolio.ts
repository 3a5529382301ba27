/**
 * Reading the ledger for the portfolio model, the growth tracks and the
 * cash-flow ledger, and writing the day's net-worth snapshots. Every read
 * of one load runs in parallel; the engines do the rest.
 */
import { dbBatch, dbQuery, dbQueryOne, getAllSettings, getSetting } from "@/bridge";
import { parseIncome, type Income, type IncomeRowLike } from "@/engines/income";
import { parseJsonOr, readJsonObject as parseObject } from "@/engines/json";
import { todayIso } from "@/engines/dates";
import { excludedClasses, growthTracksInSlices, type Track } from "@/engines/growth";
import { historyGapNames, incompleteNames, type HeldForHistory, type HistoryPoint } from "@/engines/historyRebuild";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { CAS_FORMATS } from "@/engines/attention";
import {
  buildPortfolioInSlices,
  inView,
  memberTotals,
  warmAssetValues,
  type AssetRow,
  type DocumentRow,
  type FolioRow,
  type InstrumentRow,
  type LedgerSnapshot,
  type MemberRow,
  type NoteRow,
  type PortfolioModel,
  type PriceRow,
  type SnapshotRow,
  type TxnRow,
} from "@/engines/portfolio";
import type { FxRow } from "@/engines/historyRebuild";
import { sipFromRow } from "@/engines/sips";
import { readTrackFlows, type CashHolding, type CashSip } from "@/engines/cashLedger";
import { readHistory } from "./historyRebuild";
import { loadPropertyParts } from "./property";
import { generateSipInstalments } from "./sips";

type PropertyParts = Awaited<ReturnType<typeof loadPropertyParts>>;

const PRICES_SQL = [
  "SELECT instrument_id, date, close, prev_close, source, fetched_at FROM (",
  "SELECT *, ROW_NUMBER() OVER (PARTITION BY instrument_id ORDER BY date DESC) AS rn FROM prices",
  ") WHERE rn <= 2",
].join("\n");

/** Statement imports that list folios; deposit lists and NPS statements do not count. */
const LAST_IMPORT_SQL = `SELECT max(imported_at) AS at FROM imports WHERE format IN (${CAS_FORMATS.map((f) => `'${f}'`).join(", ")})`;

async function readFxHistory(): Promise<Record<string, HistoryPoint[]>> {
  try {
    return await readHistory("fx:%");
  } catch {
    return {};
  }
}

/**
 * The columns of a transaction the model, the growth tracks and the gains read. The rest (its
 * note, where it came from, when it was typed) are read by the screens that show them, from
 * their own reads: a large ledger's every row with all its columns, kept as long as the ledger is
 * open, was most of what the page held.
 */
export const TXN_COLUMNS = "id, instrument_id, member_id, folio, date, type, units, price, amount_minor, acquired";

const TXN_SQL = `SELECT ${TXN_COLUMNS} FROM transactions ORDER BY date, id`;

// The transactions are read in replies of this many rows, asked for at once and merged in order as
// they come in: the whole table in one reply, parsed at once, held the window's main thread for
// over 100 ms on a large ledger.
const TXN_PIECE_ROWS = 4_000;
// A read that a write cut into is read again, and after this many, whole.
const TXN_PIECE_ATTEMPTS = 3;

/**
 * The read that starts every read of the transactions: where each reply starts, in id order (a
 * range of ids is read without a sort of the whole table, which has no index by date); the rows
 * the ranges hold; the change counter, which every write of a transaction moves on; and whether a
 * date holds anything but printable ASCII, where the order the page merges in could differ from
 * the ledger's.
 */
export const TXN_STARTS_SQL = [
  "SELECT id, total, (SELECT seq FROM backup_state) AS seq, EXISTS (SELECT 1 FROM transactions WHERE date GLOB '*[^ -~]*') AS odd FROM (",
  "SELECT id, row_number() OVER (ORDER BY id) AS n, count(*) OVER () AS total FROM transactions",
  ") WHERE (n - 1) % ? = 0 ORDER BY id",
].join("\n");

// A range's rows, none once the counter has moved on from the one its start was read at.
const txnPieceSql = (upTo: boolean) =>
  `SELECT ${TXN_COLUMNS} FROM transactions WHERE id >= ?${upTo ? " AND id < ?" : ""} AND (SELECT seq FROM backup_state) IS ? ORDER BY date, id`;

const txnBefore = (a: TxnRow, b: TxnRow) => a.date < b.date || (a.date === b.date && a.id < b.id);

/** Two runs of rows, each by date and id, as one. */
function mergeTxns(a: TxnRow[], b: TxnRow[]): TxnRow[] {
  if (!a.length || !b.length || txnBefore(a[a.length - 1], b[0])) return a.concat(b);
  if (txnBefore(b[b.length - 1], a[0])) return b.concat(a);
  // Made at its full length: a list grown a row at a time leaves every shorter copy behind.
  const out = new Array<TxnRow>(a.length + b.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < a.length && j < b.length) out[k++] = txnBefore(b[j], a[i]) ? b[j++] : a[i++];
  while (i < a.length) out[k++] = a[i++];
  while (j < b.length) out[k++] = b[j++];
  return out;
}

/**
 * Rows as the page keeps them: each text it holds once for the whole read (a large ledger has a
 * few thousand dates, a few types and folios over a hundred thousand rows), where a reply's rows
 * each hold copies of their own. The reply's own rows are kept, their texts swapped for the shared
 * ones: a copy of every row was as many objects again, made and dropped on every read.
 */
function txnKeeper(): (rows: TxnRow[]) => TxnRow[] {
  const texts = new Map<string, string>();
  const shared = <T extends string | null | undefined>(text: T): T => {
    if (typeof text !== "string") return text;
    const have = texts.get(text);
    if (have !== undefined) return have as T;
    texts.set(text, text);
    return text;
  };
  return (rows) => {
    for (const t of rows) {
      t.folio = shared(t.folio);
      t.date = shared(t.date);
      t.type = shared(t.type);
      t.acquired = shared(t.acquired);
    }
    return rows;
  };
}

// Those waiting for the next read of the transactions to have asked for all its rows.
let askedWaiters: Array<() => void> = [];

function allAsked() {
  const waiting = askedWaiters;
  askedWaiters = [];
  for (const resolve of waiting) resolve();
}

/**
 * Resolves once the next read of the transactions has asked for every row it reads (or has
 * failed). Its rows are asked for only once its first reply says where each piece starts: long
 * work begun on the window before then leaves the ledger idle, waiting for that question, until
 * the work gives the window back.
 */
export function transactionsAsked(): Promise<void> {
  return new Promise((resolve) => askedWaiters.push(resolve));
}

/**
 * Every transaction by date and id, as `TXN_SQL` reads them. The replies are merged as they come
 * in, runs of like length first, so no one reply's turn does much more than its own rows. Each
 * range must hold just the rows counted at the start: then every reply was read in the one state
 * of the table, and a read a write came between is never kept.
 */
async function readTransactions(): Promise<TxnRow[]> {
  try {
    return await readTransactionPieces();
  } finally {
    allAsked();
  }
}

async function readTransactionPieces(): Promise<TxnRow[]> {
  const keep = txnKeeper();
  for (let attempt = 0; attempt < TXN_PIECE_ATTEMPTS; attempt++) {
    const starts = await dbQuery<{ id: number; total: number; seq: number | null; odd: number }>(TXN_STARTS_SQL, [TXN_PIECE_ROWS]);
    if (!starts.length) return [];
    const { total, seq, odd } = starts[0];
    if (odd) break;
    const runs: TxnRow[][] = [];
    const reading = Promise.all(
      starts.map(async ({ id }, i) => {
        const next = starts[i + 1]?.id;
        const rows = await dbQuery<TxnRow>(txnPieceSql(next !== undefined), next === undefined ? [id, seq] : [id, next, seq]);
        if (rows.length !== Math.min(TXN_PIECE_ROWS, total - i * TXN_PIECE_ROWS)) return false;
        let run = keep(rows);
        while (runs.length && runs[runs.length - 1].length <= run.length) run = mergeTxns(runs.pop()!, run);
        runs.push(run);
        return true;
      }),
    );
    allAsked();
    const read = await reading;
    if (!read.every(Boolean)) continue;
    let out = runs.pop() ?? [];
    while (runs.length) out = mergeTxns(runs.pop()!, out);
    return out;
  }
  const whole = dbQuery<TxnRow>(TXN_SQL);
  allAsked();
  return keep(await whole);
}

/**
 * The whole ledger as the model reads it, every query at once. The assets are valued as soon as
 * they and what their values depend on are in, while the transactions (most of the rows) are
 * still on their way.
 */
export async function loadLedgerSnapshot(): Promise<LedgerSnapshot> {
  const members = dbQuery<MemberRow>("SELECT * FROM members ORDER BY sort, id");
  const fx = dbQuery<FxRow>("SELECT currency, rate_to_inr, date FROM fx_rates f WHERE date = (SELECT max(date) FROM fx_rates g WHERE g.currency = f.currency)");
  const assets = dbQuery<AssetRow>("SELECT * FROM assets ORDER BY id");
  const settings = getAllSettings();
  const asOf = todayIso();
  const warm = Promise.all([members, fx, assets, settings])
    .then(([m, f, a, s]) => warmAssetValues({ members: m, fx: f, assets: a, settings: s }, asOf))
    .catch(() => undefined);
  const [m, f, a, s, instruments, txns, prices, fxHistory, documents, folios, notes, snapshots, last] = await Promise.all([
    members,
    fx,
    assets,
    settings,
    dbQuery<InstrumentRow>("SELECT i.*, s.category AS mf_category FROM instruments i LEFT JOIN mf_schemes s ON s.code = i.amfi_code"),
    readTransactions(),
    dbQuery<PriceRow>(PRICES_SQL),
    readFxHistory(),
    dbQuery<DocumentRow>("SELECT * FROM documents ORDER BY created_at DESC"),
    dbQuery<FolioRow>("SELECT folio, isin, member_id, nominees FROM folios"),
    dbQuery<NoteRow>("SELECT * FROM notes"),
    dbQuery<SnapshotRow>("SELECT * FROM snapshots WHERE date >= date('now', '-6 years') ORDER BY date"),
    dbQueryOne<{ at: string | null }>(LAST_IMPORT_SQL),
  ]);
  // Only a head start: the model values whatever is not done yet itself.
  await warm;
  return { members: m, instruments, txns, prices, fx: f, fxHistory, assets: a, documents, folios, notes, settings: s, snapshots, lastImport: last?.at ?? null };
}

const SNAPSHOT_SQL = "INSERT OR REPLACE INTO snapshots(date, member_id, assets, liabilities, invested) VALUES (?,?,?,?,?)";

/** Today's net worth for the family (member 0) and each member, in one batch; nothing when the family has nothing. */
export async function writeSnapshots(snapshot: LedgerSnapshot, family: PortfolioModel): Promise<void> {
  const t = family.totals;
  if (!(t.assets > 0 || t.liabilities > 0)) return;
  const date = family.asOf;
  const statements = [{ sql: SNAPSHOT_SQL, params: [date, 0, t.assets, t.liabilities, t.invested] }];
  for (const m of snapshot.members) {
    const own = memberTotals(family, m.id);
    statements.push({ sql: SNAPSHOT_SQL, params: [date, m.id, own.assets, own.liabilities, own.invested] });
  }
  await dbBatch(statements);
}

export interface LoadedPortfolio {
  raw: LedgerSnapshot;
  p: PortfolioModel;
}

/**
 * The whole ledger as the model reads it, with every SIP instalment due by now in it. Most loads
 * find none due, so the ledger is read while that is checked rather than after, and read again
 * only when instalments were written.
 */
export async function loadLedgerForModel(asOf: string = todayIso()): Promise<LedgerSnapshot> {
  const read = loadLedgerSnapshot();
  let written = 0;
  try {
    written = await generateSipInstalments(asOf);
  } catch {
    // The model is still worth showing without this round's instalments.
  }
  if (written === 0) return read;
  read.catch(() => undefined);
  return loadLedgerSnapshot();
}

export interface PortfolioLoad {
  /** The ledger when the caller has its read under way already. */
  ledger?: Promise<LedgerSnapshot>;
  /**
   * Write the day's snapshots this long after the model is handed back, so a
   * screen is drawn first (they need a model of every member); absent: before.
   */
  snapshotsAfterMs?: number;
}

/**
 * The model of a member (null: the family) from the ledger, read here unless
 * the caller already has it; the family's load also writes the day's snapshots.
 */
export async function loadPortfolio(memberId: number | null, asOf: string = todayIso(), load: PortfolioLoad = {}): Promise<LoadedPortfolio> {
  const raw = await (load.ledger ?? loadLedgerForModel(asOf));
  const p = await buildPortfolioInSlices(raw, memberId, asOf);
  if (memberId === null) {
    // A snapshot missed today is written by the next load.
    const write = () => writeSnapshots(raw, p).catch(() => undefined);
    if (load.snapshotsAfterMs === undefined) await write();
    else setTimeout(() => void write(), load.snapshotsAfterMs);
  }
  return { raw, p };
}

// ----------------------------------------------------------- growth tracks

export interface GrowthTracksResult {
  tracks: Track[];
  historyAt: string | null;
  historyFailed: string[];
  hasHistory: boolean;
  members: MemberRow[];
  excluded: string[];
}

/** What the growth tracks read beside the ledger: the dated history, the properties' ledgers and the history's gaps. */
export interface HistoryParts {
  history: Record<string, HistoryPoint[]>;
  properties: PropertyParts;
  incomplete: string | null;
}

export async function loadHistoryParts(): Promise<HistoryParts> {
  const [history, properties, incomplete] = await Promise.all([readHistory(), loadPropertyParts(), getSetting("history_incomplete")]);
  return { history, properties, incomplete };
}

/** The growth tracks of a member (null: the family); the ledger and history are read here unless the caller has them. */
export async function loadGrowthTracks(
  memberId: number | null,
  asOf: string = todayIso(),
  ledger?: Promise<LedgerSnapshot>,
  parts?: Promise<HistoryParts>,
): Promise<GrowthTracksResult> {
  const [raw, { history, properties, incomplete }] = await Promise.all([ledger ?? loadLedgerSnapshot(), parts ?? loadHistoryParts()]);
  return growthTracksOf(raw, { history, properties, incomplete }, memberId, asOf);
}

/** What the family holds that a history rebuild values: instruments with transactions and open assets. */
function heldForHistory(raw: LedgerSnapshot): HeldForHistory[] {
  const traded = new Set(raw.txns.map((t) => t.instrument_id));
  return [
    ...raw.instruments.filter((i) => traded.has(i.id)).map((i) => ({ name: i.name, currency: i.currency ?? null })),
    ...raw.assets
      .filter((a) => !a.is_closed)
      .map((a) => ({ name: a.name, currency: a.currency ?? null, gold: ASSET_TYPE_BY_KEY[a.type]?.bucket === "gold" })),
  ];
}

/** The growth tracks from rows already read, built in slices that hand the window back between holdings. */
export async function growthTracksOf(raw: LedgerSnapshot, parts: HistoryParts, memberId: number | null, asOf: string = todayIso()): Promise<GrowthTracksResult> {
  // The model they end on first, likewise in slices (it is usually built already).
  await buildPortfolioInSlices(raw, memberId, asOf);
  return {
    tracks: await growthTracksInSlices(raw, parts.history, memberId, asOf, parts.properties, readTrackFlows),
    historyAt: raw.settings.history_updated_at || null,
    historyFailed: historyGapNames(incompleteNames(parts.incomplete, asOf), heldForHistory(raw)),
    hasHistory: Object.keys(parts.history).length > 0,
    members: raw.members,
    excluded: excludedClasses(raw.settings),
  };
}

// ------------------------------------------------------------ cash sources

export interface CashSources {
  rows: IncomeRowLike[];
  incomes: Income[];
  holdings: CashHolding[];
  payroll: Set<string>;
  sips: CashSip[];
}

const CASH_TYPES = new Set(["loan", "term", "health", "life"]);

/** What the cash-flow ledger reads beside the tracks: income, loans and policies, EPF accounts and SIP plans of the view. */
export async function loadCashSources(memberId: number | null): Promise<CashSources> {
  const [incomeRows, assets, sipRows, names] = await Promise.all([
    dbQuery<IncomeRowLike>("SELECT * FROM income ORDER BY member_id, id"),
    dbQuery<AssetRow>("SELECT * FROM assets ORDER BY is_closed, id"),
    dbQuery<Record<string, unknown>>("SELECT * FROM sips ORDER BY id"),
    dbQuery<{ id: number; name: string }>("SELECT id, name FROM instruments"),
  ]);
  const view = inView(memberId);
  const rows = incomeRows.filter(view);
  const open = assets.filter((a) => view(a) && !Number(a.is_closed));
  const holdings: CashHolding[] = [];
  for (const a of open) {
    if (!CASH_TYPES.has(a.type) || !validJsonObject(a.data)) continue;
    holdings.push({ id: a.id, type: a.type, name: a.name, data: parseObject(a.data) });
  }
  const instrumentName = new Map(names.map((n) => [n.id, n.name]));
  const sips = sipRows
    .map(sipFromRow)
    .filter((plan) => memberId === null || plan.memberId === memberId)
    .map((plan) => ({ key: `${plan.instrumentId}:${plan.memberId}`, label: instrumentName.get(plan.instrumentId) ?? "SIP", plan }));
  return {
    rows,
    incomes: rows.map(parseIncome),
    holdings,
    payroll: new Set(open.filter((a) => a.type === "epf").map((a) => `a${a.id}`)),
    sips,
  };
}

const validJsonObject = (text: unknown) =>
  parseJsonOr<unknown>(text, null, (v) => !!v && typeof v === "object" && !Array.isArray(v)) !== null;
