/**
 * A bank's list of fixed deposits: the row of headings, which column is
 * which, one deposit per row (or the reason it was left out), and how each
 * one compares with the FDs already in the ledger.
 */
import { isoFromParts, MONTHS_SHORT, parseStatementDate } from "../dates";
import { readJsonObject } from "../json";
import { runInSlices, runSteps, type Steps } from "../slices";
import { longDate } from "./nps";

export type DepositField = "account_no" | "principal" | "rate" | "start" | "maturity" | "maturity_value" | "holder";
export type Mapping = Partial<Record<DepositField, number>>;

export const DEPOSIT_FIELDS: ReadonlyArray<{ key: DepositField; label: string; required: boolean }> = [
  { key: "account_no", label: "FD number", required: false },
  { key: "principal", label: "Amount deposited", required: true },
  { key: "rate", label: "Interest rate", required: true },
  { key: "start", label: "Opened on", required: true },
  { key: "maturity", label: "Matures on", required: true },
  { key: "maturity_value", label: "Maturity amount", required: false },
  { key: "holder", label: "Holder", required: false },
];

export interface DepositRow {
  line: number;
  account_no: string | null;
  principal: number;
  rate: number;
  start: string;
  maturity: string;
  maturity_value?: number;
  holder?: string;
}

export interface DepositRead {
  rows: DepositRow[];
  skipped: Array<{ line: number; text: string; why: string }>;
  missing: DepositField[];
}

export type PlanKind = "new" | "same" | "update" | "renewal" | "conflict";

export const PLAN_LABELS: Readonly<Record<PlanKind, string>> = {
  new: "New",
  same: "Already in the ledger",
  update: "Updates the FD",
  renewal: "Renewal",
  conflict: "Needs a look",
};

export const importable = (kind: PlanKind) => kind === "new" || kind === "update" || kind === "renewal";

/** Lower case, every run of other characters than letters, digits and "%" as one space. */
export const normaliseHeading = (h: string) =>
  String(h ?? "")
    .toLowerCase()
    .replace(/[^a-z0-9%]+/g, " ")
    .trim();

/** The key a file layout is remembered under. */
export const layoutSignature = (header: readonly string[]) => header.map(normaliseHeading).join("|");

type Rule = { match: RegExp[]; except?: RegExp };
const RULES: ReadonlyArray<[DepositField, Rule]> = [
  ["maturity_value", { match: [/\b(maturity|due) (amount|amt|value|proceeds)\b/, /\bamount (at|on) maturity\b/] }],
  [
    "maturity",
    { match: [/\b(maturity|due|expiry) date\b/, /\bdate of maturity\b/, /^(maturity|matures|maturing)( on)?$/, /\bdue on\b/] },
  ],
  [
    "start",
    {
      match: [
        /\b(value|open|opening|opened|booking|booked|start|deposit|issue|creation|created|effective|renewal) (date|on)\b/,
        /\bdate of (opening|deposit|issue|booking)\b/,
      ],
    },
  ],
  ["rate", { match: [/\b(rate|roi)\b/, /\binterest ?%/, /% ?p ?a\b/], except: /\bamount\b/ }],
  [
    "principal",
    {
      match: [
        /\bprincipal\b/,
        /\b(deposit|deposited|fd|td|invested|investment|original|booking) (amount|amt|value)\b/,
        /\bamount deposited\b/,
        /^amount( inr| rs)?$/,
        /\bface value\b/,
      ],
      except: /\bmaturity\b/,
    },
  ],
  [
    "account_no",
    {
      match: [/\b(fd|fdr|td|tdr|deposit|account|a c|ac|acc|receipt|reference|ref) (no|num|number|id)\b/, /^(fd account|deposit account|deposit)$/],
    },
  ],
  ["holder", { match: [/\bholder\b/, /\b(customer|depositor|account) name\b/, /^name$/] }],
];

export function mapHeadings(cells: readonly string[]): Mapping {
  const heads = cells.map(normaliseHeading);
  const taken = new Set<number>();
  const out: Mapping = {};
  for (const [field, rule] of RULES) {
    const i = heads.findIndex((h, k) => !taken.has(k) && !!h && rule.match.some((re) => re.test(h)) && !(rule.except && rule.except.test(h)));
    if (i >= 0) {
      out[field] = i;
      taken.add(i);
    }
  }
  return out;
}

export function findHeadingRow(rows: ReadonlyArray<ReadonlyArray<string>>): { headerRow: number; header: string[]; mapping: Mapping } | null {
  for (let r = 0; r < Math.min(60, rows.length); r++) {
    const header = (rows[r] ?? []).map((c) => String(c ?? "").trim());
    const mapping = mapHeadings(header);
    const core = (["principal", "rate", "start", "account_no"] as const).filter((k) => mapping[k] !== undefined).length;
    if (mapping.maturity !== undefined && core >= 2 && (mapping.principal !== undefined || mapping.rate !== undefined))
      return { headerRow: r, header, mapping };
  }
  return null;
}

// ---------------------------------------------------------- cell values

/** A money cell: currency words and Cr/Dr marks removed, then a plain decimal, else null. */
export function depositAmount(cell: string | undefined): number | null {
  const t = String(cell ?? "")
    .replace(/₹|\brs\.?|\binr\b/gi, "")
    .replace(/\s*(cr|dr)\.?\s*$/i, "")
    .replace(/[,\s]/g, "");
  return /^-?\d+(\.\d+)?$/.test(t) || /^-?\.\d+$/.test(t) ? Number(t) : null;
}

export function depositRate(cell: string | undefined): number | null {
  const m = /\d+(?:\.\d+)?|\.\d+/.exec(String(cell ?? ""));
  return m ? Number(m[0]) : null;
}

const monthOf = (name: string) => MONTHS_SHORT.findIndex((m) => m.toLowerCase() === name.slice(0, 3).toLowerCase()) + 1;
const fullYear = (y: string) => (y.length === 2 ? 2000 + Number(y) : Number(y));

/** A date cell in any of the forms banks write. */
export function depositDate(cell: string | undefined): string | null {
  const t = String(cell ?? "")
    .trim()
    .replace(/\s+\d{1,2}:\d{2}(:\d{2})?(\s*[AP]M)?$/i, "")
    .trim();
  if (!t) return null;
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t);
  if (m) return isoFromParts(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2})[./-](\d{1,2})[./-](\d{2}|\d{4})$/.exec(t);
  if (m) return isoFromParts(fullYear(m[3]), Number(m[2]), Number(m[1]));
  m = /^(\d{1,2})[-/ ,]+([A-Za-z]{3,})[-/ ,]+(\d{2}|\d{4})$/.exec(t);
  if (m) {
    const month = monthOf(m[2]);
    return month ? isoFromParts(fullYear(m[3]), month, Number(m[1])) : null;
  }
  return parseStatementDate(t) ?? longDate(t);
}

const clean = (s: string) => s.replace(/\([^)]*\)/g, " ").replace(/[,;\s]+$/, "").replace(/\s+/g, " ").trim();

/** Rows read between the checks of a slice's time. */
const STEP_ROWS = 256;

/** The deposits of the rows under the headings, as steps that hand the window back on a long list. */
export function* readDepositSteps(rows: ReadonlyArray<ReadonlyArray<string>>, headerRow: number, mapping: Mapping): Steps<DepositRead> {
  const missing = DEPOSIT_FIELDS.filter((f) => f.required && mapping[f.key] === undefined).map((f) => f.key);
  const out: DepositRead = { rows: [], skipped: [], missing };
  if (missing.length) return out;
  const cell = (r: readonly string[], k: DepositField) => (mapping[k] === undefined ? "" : String(r[mapping[k]!] ?? "").trim());
  for (let line = headerRow + 1; line < rows.length; line++) {
    if ((line - headerRow) % STEP_ROWS === 0) yield;
    const r = rows[line] ?? [];
    if (!r.some((c) => String(c ?? "").trim())) continue;
    // The row's text is only wanted for a total or a row left out: most rows never make it.
    const text = () => r.map((c) => String(c ?? "").trim()).filter(Boolean).join(" · ");
    const maturity = depositDate(cell(r, "maturity"));
    if (!maturity && /\b(grand )?total\b/i.test(text())) continue;
    const principal = depositAmount(cell(r, "principal"));
    const start = depositDate(cell(r, "start"));
    if (principal === null && !maturity && !start) continue;
    const rate = depositRate(cell(r, "rate"));
    let why: string | null = null;
    if (principal === null || principal <= 0) why = "no amount";
    else if (!start) why = "no opening date";
    else if (!maturity) why = "no maturity date";
    else if (maturity <= start) why = "matures before it opens";
    else if (rate === null) why = "no interest rate";
    else if (rate <= 0 || rate > 20) why = `a rate of ${rate}% doesn't look right`;
    if (why) {
      out.skipped.push({ line, text: text(), why });
      continue;
    }
    const row: DepositRow = { line, account_no: cell(r, "account_no") || null, principal: principal!, rate: rate!, start: start!, maturity: maturity! };
    const mv = depositAmount(cell(r, "maturity_value"));
    if (mv !== null && mv > 0) row.maturity_value = mv;
    const holder = clean(cell(r, "holder"));
    if (holder) row.holder = holder;
    out.rows.push(row);
  }
  return out;
}

export const readDeposits = (rows: ReadonlyArray<ReadonlyArray<string>>, headerRow: number, mapping: Mapping): DepositRead =>
  runSteps(readDepositSteps(rows, headerRow, mapping));

// ---------------------------------------------------------------- banks

const BANKS: ReadonlyArray<[RegExp, string]> = [
  [/\bhdfc\b/, "HDFC Bank"],
  [/\b(state bank of india|sbi)\b/, "State Bank of India"],
  [/\bicici\b/, "ICICI Bank"],
  [/\baxis\b/, "Axis Bank"],
  [/\bkotak\b/, "Kotak Mahindra Bank"],
  [/\bidfc\b/, "IDFC FIRST Bank"],
  [/\bindusind\b/, "IndusInd Bank"],
  [/\byes bank\b/, "Yes Bank"],
  [/\bbank of baroda\b/, "Bank of Baroda"],
  [/\b(punjab national|pnb)\b/, "Punjab National Bank"],
  [/\bcanara\b/, "Canara Bank"],
  [/\bunion bank\b/, "Union Bank of India"],
  [/\bbajaj finance\b/, "Bajaj Finance"],
];

/** The bank named above the headings or in the file name, else "". */
export function guessBank(rows: ReadonlyArray<ReadonlyArray<string>>, headerRow: number, fileName: string): string {
  const above = rows.slice(0, Math.max(0, headerRow)).map((r) => r.join(" ")).join(" ");
  const text = `${above} ${fileName}`.toLowerCase().replace(/[^a-z0-9]+/g, " ");
  return BANKS.find(([re]) => re.test(text))?.[1] ?? "";
}

// ------------------------------------------------------------- planning

export interface FdAssetLike {
  id: number;
  is_closed: number;
  data: unknown;
  member_id?: number | null;
  name?: string;
  institution?: string | null;
  nominee?: string | null;
  notes?: string | null;
  currency?: string;
}

export interface DepositPlan<A extends FdAssetLike = FdAssetLike> {
  kind: PlanKind;
  asset: A | null;
  why: string;
}

type Json = Record<string, unknown>;
export const fdData = (a: FdAssetLike): Json => readJsonObject(a.data);
const str = (v: unknown) => (typeof v === "string" ? v : v === undefined || v === null ? "" : String(v));
const num = (v: unknown) => {
  const n = typeof v === "number" ? v : Number(str(v).replace(/,/g, ""));
  return Number.isFinite(n) ? n : 0;
};
const accountKey = (v: unknown) => str(v).toLowerCase().replace(/[^a-z0-9]/g, "");

/**
 * Plans rows against the FDs, each FD's data read once and found by its account number or its
 * term, so a long list is compared in one pass. The first FD in the given order wins, as a
 * search down the list would find it.
 */
export function depositPlanner<A extends FdAssetLike>(fds: readonly A[]): (row: DepositRow) => DepositPlan<A> {
  type Known = { asset: A; d: Json };
  const byAccount = new Map<string, Known>();
  const byTerm = new Map<string, Known[]>();
  for (const asset of fds) {
    const known = { asset, d: fdData(asset) };
    const key = accountKey(known.d.account_no);
    if (key && !byAccount.has(key)) byAccount.set(key, known);
    const term = JSON.stringify([str(known.d.start), str(known.d.maturity)]);
    const same = byTerm.get(term);
    if (same) same.push(known);
    else byTerm.set(term, [known]);
  }
  return (row) => {
    const key = accountKey(row.account_no);
    const found = key
      ? byAccount.get(key)
      : byTerm.get(JSON.stringify([row.start, row.maturity]))?.find((k) => Math.abs(num(k.d.principal) - row.principal) <= 1);
    return found ? planAgainst(found.asset, found.d, row) : { kind: "new", asset: null, why: "" };
  };
}

export const planDeposit = <A extends FdAssetLike>(fds: readonly A[], row: DepositRow): DepositPlan<A> => depositPlanner(fds)(row);

function planAgainst<A extends FdAssetLike>(asset: A, d: Json, row: DepositRow): DepositPlan<A> {
  if (asset.is_closed) return { kind: "conflict", asset, why: "This FD is closed in the ledger" };
  const start = str(d.start);
  const maturity = str(d.maturity);
  if (row.start === start) {
    const same = row.maturity === maturity && Math.abs(num(d.principal) - row.principal) <= 1 && Math.abs(num(d.rate) - row.rate) <= 0.001;
    return same ? { kind: "same", asset, why: "" } : { kind: "update", asset, why: "Same deposit, different details" };
  }
  if (maturity && row.start >= maturity) return { kind: "renewal", asset, why: "" };
  if (row.start < start) {
    const history = Array.isArray(d.history) ? (d.history as Json[]) : [];
    return history.some((t) => t && str(t.start) === row.start)
      ? { kind: "same", asset, why: "An earlier term, already recorded" }
      : { kind: "conflict", asset, why: "Older than the term in the ledger" };
  }
  return { kind: "conflict", asset, why: "Starts before the term in the ledger matures" };
}

/** A list's deposits read under a mapping, each with how it compares with the ledger's FDs. */
export interface DepositReading<A extends FdAssetLike = FdAssetLike> {
  mapping: Mapping;
  read: DepositRead;
  plans: Array<{ row: DepositRow; plan: DepositPlan<A> }>;
  /** The lines of the rows that can be imported: what the review starts with selected. */
  importable: ReadonlySet<number>;
  /** What the rows read put in, together. */
  total: number;
}

function* readingSteps<A extends FdAssetLike>(
  rows: ReadonlyArray<ReadonlyArray<string>>,
  headerRow: number,
  mapping: Mapping,
  fds: readonly A[],
  live: () => boolean,
  onProgress?: (done: number, total: number) => void,
): Steps<DepositReading<A> | null> {
  const total = Math.max(0, rows.length - headerRow - 1);
  const reading = readDepositSteps(rows, headerRow, mapping);
  let done = 0;
  let read: DepositRead;
  for (;;) {
    const r = reading.next();
    if (r.done) {
      read = r.value;
      break;
    }
    done += STEP_ROWS;
    if (!live()) return null;
    if (done % (STEP_ROWS * 16) === 0) onProgress?.(Math.min(done, total), total);
    yield;
  }
  const plan = depositPlanner(fds);
  const plans: DepositReading<A>["plans"] = [];
  const importables = new Set<number>();
  let sum = 0;
  for (const row of read.rows) {
    const p = plan(row);
    plans.push({ row, plan: p });
    if (importable(p.kind)) importables.add(row.line);
    sum += row.principal;
    if (plans.length % STEP_ROWS === 0) {
      if (!live()) return null;
      yield;
    }
  }
  onProgress?.(total, total);
  return { mapping, read, plans, importable: importables, total: sum };
}

/**
 * Reads and plans the list in slices that hand the window back, telling how far it got; null
 * once `live` turns false (a newer reading or a closed review took its place).
 */
export function readDepositList<A extends FdAssetLike>(
  rows: ReadonlyArray<ReadonlyArray<string>>,
  headerRow: number,
  mapping: Mapping,
  fds: readonly A[],
  { live = () => true, onProgress }: { live?: () => boolean; onProgress?: (done: number, total: number) => void } = {},
): Promise<DepositReading<A> | null> {
  return runInSlices(readingSteps(rows, headerRow, mapping, fds, live, onProgress));
}

export function depositData(existing: Json, row: DepositRow, kind: PlanKind): Json {
  const terms = { principal: row.principal, rate: row.rate, start: row.start, maturity: row.maturity };
  if (kind === "renewal") {
    const old = existing;
    const history = Array.isArray(old.history) ? [...(old.history as Json[])] : [];
    history.push({
      principal: old.principal,
      rate: old.rate,
      start: old.start,
      maturity: old.maturity,
      compounding: old.compounding,
      payout: old.payout,
      payout_freq: old.payout_freq,
      renewed_on: row.start,
    });
    return { ...old, ...terms, history };
  }
  if (kind === "update") return { ...existing, ...terms, ...(row.account_no ? { account_no: row.account_no } : {}) };
  const paysOut = row.maturity_value !== undefined && Math.abs(row.maturity_value - row.principal) <= 1;
  return { account_no: row.account_no, ...terms, compounding: "quarterly", payout: paysOut ? "payout" : "cumulative" };
}

// ------------------------------------------------------ HDFC's PDF summary

export function isHdfcFdSummary(lines: readonly string[]): boolean {
  const head = lines.slice(0, 40).map((l) => l.replace(/\s+/g, " ").trim());
  return (
    head.some((l) => l.toLowerCase() === "fixed deposit summary") &&
    head.some((l) => /^Sr\.?\s+Account No\.?\s+Branch Name\s+CCY\s+Principal\s+Maturity\s+Maturity\s+Rate of\s+Deposit/i.test(l))
  );
}

export const HDFC_HEADINGS = [
  "Account No.",
  "Name",
  "CCY",
  "Principal Amount",
  "Maturity Amount",
  "Maturity Date",
  "Rate of Interest",
  "Deposit Start Date",
];

const HDFC_ROW =
  /^(\d+)\s+(\S+)\s+(.+?)\s+([A-Z]{3})\s+([\d,]+\.\d{2})\s+([\d,]+\.\d{2})\s+(\d{1,2})\s+([A-Za-z]{3})\s+(\d+(?:\.\d+)?)\s+(\d{1,2})\s+([A-Za-z]{3})$/;

/** The summary's deposits as rows under plain headings, the bank's name first so it is recognised. */
export function hdfcFdRows(lines: readonly string[]): string[][] {
  const ls = lines.map((l) => l.replace(/\s+/g, " ").trim());
  const holder = ls.map((l) => /^Name\s*:\s*(.+)$/.exec(l)?.[1]?.trim()).find(Boolean) ?? "";
  const out: string[][] = [["HDFC Bank"], [...HDFC_HEADINGS]];
  for (let i = 0; i < ls.length; i++) {
    const m = HDFC_ROW.exec(ls[i]);
    const years = m ? /^(\d{4})\s+(\d{4})\b/.exec(ls[i + 1] ?? "") : null;
    if (!m || !years) continue;
    out.push([m[2], holder, m[4], m[5], m[6], `${m[7]} ${m[8]} ${years[1]}`, m[9], `${m[10]} ${m[11]} ${years[2]}`]);
    i++;
  }
  return out;
}
