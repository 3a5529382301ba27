/**
 * Consolidated account statements read from their text lines: the
 * registrars' statements (every transaction of every folio) and the
 * depositories' monthly snapshots. Pure: lines in, records out.
 */
import { daysBetween, fmtDate, parseStatementDate, todayIso } from "../dates";
import { cyrb53Ref } from "./refs";

export type CasFormat = "CAMS_KFIN" | "NSDL_CDSL";

export interface CasTxn {
  date: string;
  description: string;
  type: string;
  /** Rupees; negative for money received. */
  amount: number;
  /** Negative for units out. */
  units: number;
  price: number | null;
  balance: number | null;
}

export interface CasScheme {
  kind: "mf" | "etf" | "stock" | "bond";
  name: string;
  isin: string;
  folio: string | null;
  registrar: string | null;
  nominees: string[];
  txns: CasTxn[];
  openingUnits: number | null;
  closingUnits: number | null;
  nav: number | null;
  navDate: string | null;
  cost: number | null;
  value: number | null;
}

export interface ParsedCas {
  format: CasFormat;
  investor: { name: string | null; pan: string | null; email: string | null };
  period: { from: string | null; to: string | null };
  schemes: CasScheme[];
  warnings: string[];
}

export const NOT_A_CAS = "This doesn't look like a CAMS, KFintech, NSDL or CDSL consolidated account statement.";

// ------------------------------------------------------------- numbers

/** A statement's number text: parentheses or a leading minus make it negative. */
export function statementNumber(text: string): number | null {
  const t = text.trim();
  const negative = t.includes("(") || t.startsWith("-");
  const bare = t.replace(/[()\s,-]/g, "");
  if (!/^\d*\.?\d+$/.test(bare)) return null;
  const n = Number(bare);
  return negative ? -n : n;
}

const N = String.raw`\(?-?[\d,]+\.\d+\)?`;
const DATE = String.raw`\d{2}-[A-Za-z]{3}-\d{4}`;
const rowPattern = (count: number) =>
  new RegExp(`^(${DATE})\\s(.*?)${String.raw`\s+(${N})`.repeat(count)}\\s*$`);
const FOUR = rowPattern(4);
const THREE = rowPattern(3);
const ONE = rowPattern(1);
const ISIN = /ISIN\s*:\s*(IN[A-Z0-9]{10})/i;
const PAN = /PAN\s*:\s*([A-Z]{5}\d{4}[A-Z])/;
const NAME_LINE = /^[A-Z][A-Z\s.']{2,}$/;

const num = (text: string | undefined) => (text === undefined ? null : statementNumber(text));
const fixed3 = (n: number) => n.toFixed(3);

/** The ledger's transaction type of a statement row. */
export function casTxnType(description: string, units: number): string {
  const d = description.toLowerCase();
  if (d.includes("switch")) return units > 0 ? "switch_in" : "switch_out";
  if (d.includes("reinvest")) return "dividend_reinvest";
  if (d.includes("bonus")) return "bonus";
  if (d.includes("redemption") || d.includes("redeem") || units < 0) return "sell";
  if (d.includes("systematic") || d.includes("sip")) return "sip";
  return "buy";
}

// ------------------------------------------------------------ reversals

const REVERSAL = /revers/i;
/** How long after an instalment its reversal may come. */
const REVERSAL_DAYS = 31;

/**
 * A bounced instalment shows as the purchase and, a few days later, a
 * negative row that reverses it. Neither happened: both are dropped, so no
 * screen sees a sale, and the units still add up as the statement's do.
 * A reversal with no purchase to cancel stays as units out.
 */
export function cancelReversals(txns: readonly CasTxn[]): { txns: CasTxn[]; unmatched: CasTxn[] } {
  const gone = new Set<number>();
  const unmatched: CasTxn[] = [];
  txns.forEach((r, i) => {
    if (!(r.units < 0 && REVERSAL.test(r.description))) return;
    let match = -1;
    txns.forEach((p, j) => {
      if (gone.has(j) || j === i || !(p.units > 0 && p.amount > 0) || (p.type !== "buy" && p.type !== "sip")) return;
      const days = daysBetween(p.date, r.date);
      if (days < 0 || days > REVERSAL_DAYS) return;
      if (Math.abs(p.amount - Math.abs(r.amount)) > 0.005 || Math.abs(p.units + r.units) > 0.0005) return;
      if (match < 0 || p.date >= txns[match].date) match = j;
    });
    if (match < 0) unmatched.push(r);
    else gone.add(i).add(match);
  });
  return { txns: txns.filter((_, i) => !gone.has(i)), unmatched };
}

// ------------------------------------------------------------ detection

export function detectCasFormat(lines: readonly string[]): CasFormat | null {
  const head = lines.slice(0, 80).join(" ");
  if (
    /NSDL|CDSL|Central Depository|National Securities Depository/i.test(head) &&
    /Consolidated Account Statement/i.test(head) &&
    !lines.some((l) => /Registrar\s*:/.test(l))
  )
    return "NSDL_CDSL";
  if (lines.some((l) => /Folio No\s*:/.test(l)) && lines.some((l) => ISIN.test(l))) return "CAMS_KFIN";
  if (lines.some((l) => /^IN[EF][A-Z0-9]{9}\b/.test(l.trim()))) return "NSDL_CDSL";
  return null;
}

function readInvestor(lines: readonly string[]): ParsedCas["investor"] {
  let name: string | null = null;
  let email: string | null = null;
  const head = lines.slice(0, 60);
  const at = head.findIndex((l) => /Email Id\s*:/.test(l));
  if (at >= 0) {
    const after = head[at].split(/Email Id\s*:/)[1] ?? "";
    email = after.trim().split(/\s+/).find((w) => w.includes("@")) ?? null;
    name = lines.slice(at + 1, at + 4).find((l) => NAME_LINE.test(l.trim()))?.trim() ?? null;
  }
  let pan: string | null = null;
  for (const l of lines) {
    const m = PAN.exec(l);
    if (m) {
      pan = m[1];
      break;
    }
  }
  if (!name) {
    const folioAt = lines.findIndex((l) => /Folio No\s*:/.test(l));
    const next = folioAt >= 0 ? lines[folioAt + 1]?.trim() : undefined;
    if (next && NAME_LINE.test(next)) name = next;
  }
  return { name, pan, email };
}

function readPeriod(lines: readonly string[]): ParsedCas["period"] {
  const re = new RegExp(`(${DATE})\\s+(?:To|to|-)\\s+(${DATE})`);
  for (const l of lines.slice(0, 40)) {
    const m = re.exec(l);
    if (m) return { from: parseStatementDate(m[1]), to: parseStatementDate(m[2]) };
  }
  return { from: null, to: null };
}

// -------------------------------------------------------- registrars

function schemeName(line: string, isinAt: number): string {
  return line
    .slice(0, isinAt)
    .replace(/\((?:Non-Demat|Demat)\)/gi, " ")
    .replace(/\(Advisor:[^)]*\)?/gi, " ")
    .replace(/^\s*[A-Z0-9]{2,10}-/, "")
    .replace(/\s+/g, " ")
    .replace(/[\s-]+$/, "")
    .trim();
}

function parseRegistrar(lines: readonly string[]): { schemes: CasScheme[]; warnings: string[] } {
  const schemes: CasScheme[] = [];
  const warnings: string[] = [];
  let folio: string | null = null;
  let nominees: string[] = [];
  let current: CasScheme | null = null;
  let lastBalance: number | null = null;

  const close = () => {
    if (!current) return;
    const s = current;
    const { txns, unmatched } = cancelReversals(s.txns);
    s.txns = txns;
    for (const r of unmatched)
      warnings.push(`${s.name} (${s.folio ?? ""}): the reversal of ${fmtDate(r.date)} matches no purchase in this statement, so it is kept as units taken out.`);
    const opening = s.openingUnits ?? 0;
    const sum = opening + s.txns.reduce((t, x) => t + x.units, 0);
    if (s.closingUnits && Math.abs(sum - s.closingUnits) > 0.01)
      warnings.push(`${s.name} (${s.folio ?? ""}): transactions add up to ${fixed3(sum)} units but the statement says ${fixed3(s.closingUnits)}.`);
    if (opening > 0)
      warnings.push(
        `${s.name}: statement starts mid-way (opening ${fixed3(opening)} units). Download a "since inception" CAS for exact XIRR; cost is estimated.`,
      );
    schemes.push(s);
    current = null;
  };

  for (const raw of lines) {
    const line = raw.replace(/\s+/g, " ").trim();
    if (!line) continue;
    const folioMatch = /Folio No\s*:\s*([A-Za-z0-9/ ]+?)\s*(?=\b(?:PAN|KYC|Nominee)\b|$)/.exec(line);
    if (folioMatch) {
      close();
      folio = folioMatch[1].replace(/\s+/g, "");
      nominees = [];
    }
    if (/Nominee\s*1\s*:/.test(line)) {
      nominees = [...line.matchAll(/Nominee\s*\d\s*:\s*(.*?)(?=Nominee\s*\d\s*:|$)/g)].map((m) => m[1].trim()).filter(Boolean);
      if (current) current.nominees = nominees;
    }
    const four = FOUR.exec(line);
    const isin = ISIN.exec(line);
    if (isin && !four) {
      close();
      current = {
        kind: "mf",
        name: schemeName(line, isin.index),
        isin: isin[1].toUpperCase(),
        folio,
        registrar: /Registrar\s*:\s*(\w+)/.exec(line)?.[1] ?? null,
        nominees,
        txns: [],
        openingUnits: null,
        closingUnits: null,
        nav: null,
        navDate: null,
        cost: null,
        value: null,
      };
      lastBalance = null;
      continue;
    }
    if (!current) continue;
    const s: CasScheme = current;
    const opening = new RegExp(`Opening Unit Balance\\s*:\\s*(${N})`).exec(line);
    if (opening) {
      s.openingUnits = num(opening[1]);
      continue;
    }
    if (line.includes("Closing Unit Balance")) {
      s.closingUnits = num(new RegExp(`Closing Unit Balance\\s*:\\s*(${N})`).exec(line)?.[1]);
      const nav = new RegExp(`NAV on\\s*(${DATE})\\s*:\\s*INR\\s*(${N})`).exec(line);
      if (nav) {
        s.navDate = parseStatementDate(nav[1]);
        s.nav = num(nav[2]);
      }
      s.cost = num(new RegExp(`(?:Total\\s+)?Cost Value\\s*:\\s*(?:INR\\s*)?(${N})`).exec(line)?.[1]);
      s.value = num(new RegExp(`Market Value on.*?:\\s*INR\\s*(${N})`).exec(line)?.[1]);
      continue;
    }
    if (four) {
      const date = parseStatementDate(four[1]);
      const [amount, units, price, balance] = four.slice(3, 7).map((x) => statementNumber(x) ?? 0);
      if (date) {
        const description = four[2].trim();
        s.txns.push({
          date,
          description,
          type: casTxnType(description, units),
          amount: units < 0 ? -Math.abs(amount) : Math.abs(amount),
          units,
          price: Math.abs(price),
          balance,
        });
        lastBalance = balance;
      }
      continue;
    }
    const three = THREE.exec(line);
    if (three) {
      const date = parseStatementDate(three[1]);
      const [units, price, balance] = three.slice(3, 6).map((x) => statementNumber(x) ?? 0);
      const before = lastBalance ?? s.openingUnits ?? 0;
      if (date && units > 0 && Math.abs(before + units - balance) <= 0.002) {
        const description = three[2].trim();
        const t = casTxnType(description, units);
        s.txns.push({
          date,
          description,
          type: t === "buy" || t === "sip" ? "bonus" : t,
          amount: 0,
          units,
          price: Math.abs(price),
          balance,
        });
        lastBalance = balance;
      }
      continue;
    }
    const one = ONE.exec(line);
    if (one) {
      const d = one[2].toLowerCase();
      const date = parseStatementDate(one[1]);
      if (date && (d.includes("idcw") || d.includes("dividend")) && !d.includes("reinvest")) {
        s.txns.push({
          date,
          description: one[2].trim(),
          type: "dividend",
          amount: -Math.abs(statementNumber(one[3]) ?? 0),
          units: 0,
          price: null,
          balance: null,
        });
      }
    }
  }
  close();
  return { schemes, warnings };
}

// -------------------------------------------------------- depositories

const HOLDING_ROW = /^(IN[A-Z0-9]{10})\s+(.*)$/;
const NUMBER_TOKEN = /\(?-?\d[\d,]*(?:\.\d+)?\)?/g;

function parseDepository(lines: readonly string[], period: ParsedCas["period"]): { schemes: CasScheme[]; warnings: string[] } {
  const schemes: CasScheme[] = [];
  let funds = false;
  let folio: string | null = null;
  for (const raw of lines) {
    const line = raw.replace(/\s+/g, " ").trim();
    if (/Mutual Fund Folios|Mutual Fund Units held/i.test(line) || line.endsWith("(F)")) funds = true;
    else if (/^(Equities|Equity Shares|Exchange Traded|Demat|Bonds|Corporate Bonds|Government Securities)/.test(line)) funds = false;
    const row = HOLDING_ROW.exec(line);
    if (!row) continue;
    const rest = row[2];
    const cut = /\s(?=\(?-?[\d,]*\d\.\d+)/.exec(rest);
    if (!cut) continue;
    let name = rest.slice(0, cut.index).trim();
    const numbers = (rest.slice(cut.index).match(NUMBER_TOKEN) ?? []).map((t) => statementNumber(t) ?? 0);
    if (numbers.length < 2) continue;
    const folioAtEnd = /\s(\d{5,}(?:\/\d+)?)$/.exec(name);
    if (folioAtEnd) {
      folio = folioAtEnd[1];
      name = name.slice(0, folioAtEnd.index).trim();
    }
    let units: number, nav: number, cost: number | null, value: number;
    if (funds && numbers.length >= 4) [units, nav, cost, value] = numbers;
    else [units, nav, cost, value] = [numbers[0], numbers[numbers.length - 2], null, numbers[numbers.length - 1]];
    if (!(units > 0)) continue;
    const isin = row[1];
    schemes.push({
      kind: funds ? "mf" : /ETF|BEES/.test(name) ? "etf" : isin.startsWith("INE") ? "stock" : "bond",
      name: name.replace(/[#*]/g, "").replace(/\s+/g, " ").trim(),
      isin,
      folio: funds ? folio : null,
      registrar: null,
      nominees: [],
      txns: [],
      openingUnits: null,
      closingUnits: units,
      nav,
      navDate: period.to,
      cost,
      value,
    });
  }
  const warnings = [
    schemes.length
      ? "Depository statements are snapshots: holdings are imported at their statement value as cost, so XIRR starts from the statement date."
      : "No holdings rows were recognised in this statement.",
  ];
  return { schemes, warnings };
}

export function parseCas(lines: readonly string[]): ParsedCas {
  const format = detectCasFormat(lines);
  if (!format) throw new Error(NOT_A_CAS);
  const period = readPeriod(lines);
  const { schemes, warnings } = format === "CAMS_KFIN" ? parseRegistrar(lines) : parseDepository(lines, period);
  return { format, investor: readInvestor(lines), period, schemes, warnings };
}

// ------------------------------------------------------- opening rows

export interface CasRow extends CasTxn {
  /** True for the opening or snapshot row made from the statement's balance. */
  opening?: boolean;
}

export const OPENING_WITH_TXNS = "Opening balance (from statement)";
export const OPENING_SNAPSHOT = "Holding as per statement";

/** The units a scheme starts the statement with, as the ledger must hold them. */
export function openingRow(s: CasScheme, period: ParsedCas["period"], today = todayIso()): CasRow | null {
  const hasTxns = s.txns.length > 0;
  const units = (hasTxns ? s.openingUnits : s.closingUnits) ?? 0;
  if (!(units > 0.0005)) return null;
  let cost: number;
  if (!hasTxns) {
    cost = s.cost ?? s.value ?? units * (s.nav ?? 0);
  } else {
    const sale = s.txns.some((t) => t.units < 0);
    const bought = s.txns.filter((t) => t.amount > 0).reduce((a, t) => a + t.amount, 0);
    if (!sale && s.cost !== null && s.cost > bought) cost = s.cost - bought;
    else cost = units * (s.txns[0].price ?? s.nav ?? 0);
  }
  const date = hasTxns ? period.from ?? s.txns[0].date : s.navDate ?? period.from ?? today;
  const amount = Math.round(cost * 100) / 100;
  return {
    date,
    description: hasTxns ? OPENING_WITH_TXNS : OPENING_SNAPSHOT,
    type: "opening",
    amount,
    units,
    price: cost / units,
    balance: units,
    opening: true,
  };
}

/** The scheme's rows as the ledger takes them: the opening row first, then the transactions. */
export function schemeRows(s: CasScheme, period: ParsedCas["period"], today = todayIso()): CasRow[] {
  const open = openingRow(s, period, today);
  return open ? [open, ...s.txns] : [...s.txns];
}

/** A row's lasting reference: the same row of the same folio always yields the same text. */
export function casSourceRef(s: Pick<CasScheme, "isin" | "folio">, row: Pick<CasTxn, "date" | "description" | "amount" | "units">, occurrence: number): string {
  const text = [s.isin || "null", s.folio || "null", row.date, row.description, row.amount.toFixed(2), row.units.toFixed(4), occurrence].join("|");
  return `cas:${cyrb53Ref(text)}`;
}

/** References of a scheme's rows in order; identical rows on one day count up their occurrence. */
export function schemeRefs(s: CasScheme, rows: readonly CasRow[]): string[] {
  const seen = new Map<string, number>();
  return rows.map((r) => {
    const key = [r.date, r.description, r.amount.toFixed(2), r.units.toFixed(4)].join("|");
    const n = seen.get(key) ?? 0;
    seen.set(key, n + 1);
    return casSourceRef(s, r, n);
  });
}
