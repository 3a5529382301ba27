/**
 * NPS transaction statements of the Protean record-keeping agency, read
 * from spreadsheet rows (CSV or a workbook) or from PDF text lines, and
 * matched to the family's NPS account.
 */
import { MONTHS_LONG, parseStatementDate } from "../dates";
import { readJsonObject } from "../json";
import { mergeNpsStatement, type NpsStatement } from "../nps";
import { statementNumber } from "./cas";
import { cyrb53Ref } from "./refs";

export type NpsClass = "E" | "C" | "G" | "A";

export interface NpsSchemeLine {
  name: string;
  pfm: string;
  assetClass: NpsClass | null;
  value: number;
  units: number;
  nav: number;
}

export interface NpsContributionLine {
  date: string;
  particulars: string;
  uploadedBy: string | null;
  employee: number;
  employer: number;
  total: number;
  ref: string;
}

export interface ParsedNps {
  cra: "Protean";
  source: "pdf" | "csv" | "sheet";
  pran: string;
  name: string | null;
  tier: "I" | "II";
  period: { from: string | null; to: string };
  value: number;
  totalContribution: number;
  totalWithdrawal: number;
  charges: number | null;
  contributionsCount: number | null;
  xirr: number | null;
  schemeChoice: string | null;
  navDate: string | null;
  schemes: NpsSchemeLine[];
  contributions: NpsContributionLine[];
  warnings: string[];
}

export const NPS_ERRORS = {
  notNps: "This isn't an NPS transaction statement from Protean (NSDL) CRA.",
  noPran: "Couldn't find the PRAN in this statement.",
  noSummaryRows: "Couldn't find the investment summary in this statement.",
  noSummaryPdf: "Couldn't read the investment summary in this statement.",
  noDate: "Couldn't read the date the holdings are valued on.",
  noFigures: "Couldn't read the investment summary figures.",
} as const;

export const NPS_CLASS_LABELS: Readonly<Record<NpsClass, string>> = {
  E: "Equity",
  C: "Corporate bonds",
  G: "Government securities",
  A: "Alternatives",
};

export function isNpsStatement(text: string): boolean {
  return /NPS Transaction Statement/i.test(text) && /\bPRAN\b/.test(text);
}

export { parseCsv } from "./csv";

/** A rupee figure as statements print it; anything unreadable is 0. */
export function rupeeAmount(text: string | null | undefined): number {
  const t = (text ?? "").replace(/rs\.?|₹|inr/gi, "").trim();
  if (!t) return 0;
  return statementNumber(t) ?? 0;
}

const LONG_DATE = new RegExp(`(${MONTHS_LONG.join("|")})\\s+(\\d{1,2}),?\\s+(\\d{4})`, "i");

/** "April 1, 2024" anywhere in a text as "2024-04-01". */
export function longDate(text: string | null | undefined): string | null {
  const m = LONG_DATE.exec(text ?? "");
  if (!m) return null;
  const month = MONTHS_LONG.findIndex((x) => x.toLowerCase() === m[1].toLowerCase()) + 1;
  return parseStatementDate(`${m[2].padStart(2, "0")}-${MONTHS_LONG[month - 1].slice(0, 3)}-${m[3]}`);
}

const SHORT_DATE = /\b(\d{1,2}-[A-Za-z]{3}-\d{4})\b/;
const shortDate = (text: string) => {
  const m = SHORT_DATE.exec(text);
  return m ? parseStatementDate(m[1]) : null;
};

function schemeParts(name: string): { pfm: string; assetClass: NpsClass | null } {
  const cls = /SCHEME\s*([ECGA])\s*-\s*TIER/i.exec(name)?.[1]?.toUpperCase() as NpsClass | undefined;
  const pfm = /A\/C\s*(.*?)\s*SCHEME/i.exec(name)?.[1]?.trim() ?? "";
  return { pfm, assetClass: cls ?? null };
}

const pranOf = (text: string) => {
  const digits = text.replace(/\D/g, "");
  return digits.length >= 12 ? digits.slice(0, 12) : null;
};

/** References keyed on the day and the amounts, so a PDF and a CSV of one year agree line by line. */
/** A dated opening or closing balance among the contributions: a balance, not money paid in. */
const BALANCE_ROW = /^\s*(opening|closing)\s+balance\b/i;

export function contributionRefs(pran: string, tier: string, lines: ReadonlyArray<Omit<NpsContributionLine, "ref">>): string[] {
  const seen = new Map<string, number>();
  return lines.map((c) => {
    const key = [c.date, c.employee.toFixed(2), c.employer.toFixed(2), c.total.toFixed(2)].join("|");
    const n = seen.get(key) ?? 0;
    seen.set(key, n + 1);
    return `nps:${cyrb53Ref([pran, tier, key, n].join("|"))}`;
  });
}

function finish(s: Omit<ParsedNps, "contributions" | "warnings"> & { contributions: Array<Omit<NpsContributionLine, "ref">> }): ParsedNps {
  const warnings: string[] = [];
  if (s.schemes.length) {
    const sum = s.schemes.reduce((a, x) => a + x.value, 0);
    if (Math.abs(sum - s.value) > Math.max(1, 0.0005 * s.value)) {
      const r = (n: number) => Math.round(n).toLocaleString("en-IN");
      warnings.push(`The schemes add up to ₹${r(sum)}, not the ₹${r(s.value)} in the summary. The summary is used.`);
    }
  }
  const refs = contributionRefs(s.pran, s.tier, s.contributions);
  return { ...s, contributions: s.contributions.map((c, i) => ({ ...c, ref: refs[i] })), warnings };
}

// ------------------------------------------------------------- rows

export function parseNpsRows(rows: ReadonlyArray<ReadonlyArray<string>>, source: "csv" | "sheet"): ParsedNps {
  const cells = rows.map((r) => r.map((c) => String(c ?? "").trim()));
  const text = (r: readonly string[]) => r.filter(Boolean).join(" ");
  if (!isNpsStatement(cells.slice(0, 20).map(text).join("\n"))) throw new Error(NPS_ERRORS.notNps);

  const tierRow = cells.find((r) => text(r).includes("Statement for Tier"));
  const tier = tierRow && /Tier\s+II\b/.test(text(tierRow)) ? "II" : "I";
  const pranRow = cells.find((r) => r[0] === "PRAN");
  const pran = pranOf(pranRow?.[1] ?? "") ?? pranOf(text(cells.find((r) => text(r).includes("PRAN")) ?? []));
  if (!pran) throw new Error(NPS_ERRORS.noPran);
  const name = cells.find((r) => r[0] === "Subscriber Name")?.[1] || null;
  const choiceRow = cells.map(text).find((t) => t.startsWith("Scheme Choice"));
  const schemeChoice = choiceRow ? choiceRow.replace(/^Scheme Choice\s*-?\s*/, "").trim() || null : null;

  const at = cells.findIndex((r) => (r[0] ?? "").startsWith("Value of your Holdings"));
  if (at < 0) throw new Error(NPS_ERRORS.noSummaryRows);
  const header = cells[at];
  const valuedOn = longDate(header[0]);
  if (!valuedOn) throw new Error(NPS_ERRORS.noDate);
  const figures = cells.slice(at + 1, at + 5).find((r) => /^(Rs|₹)/.test(r[0] ?? ""));
  if (!figures) throw new Error(NPS_ERRORS.noFigures);
  const under = (re: RegExp) => {
    const i = header.findIndex((h) => re.test(h));
    return i < 0 ? null : figures[i] ?? "";
  };
  const percent = [...figures, ...header].map((c) => /^(-?\d+(?:\.\d+)?)\s*%$/.exec(c)).find(Boolean);
  const count = under(/No\.? of Contributions/i);

  const schemes: NpsSchemeLine[] = [];
  let navDate: string | null = null;
  const schemeAt = cells.findIndex((r) => r[0] === "Particulars" && (r[1] ?? "").includes("Scheme wise Value"));
  if (schemeAt >= 0) {
    const navCell = cells[schemeAt].find((c) => c.includes("NAV as on"));
    navDate = navCell ? shortDate(navCell) : null;
    for (const r of cells.slice(schemeAt + 1)) {
      if (!(r[0] ?? "").includes("SCHEME")) break;
      schemes.push({ name: r[0], ...schemeParts(r[0]), value: rupeeAmount(r[1]), units: rupeeAmount(r[2]), nav: rupeeAmount(r[3]) });
    }
  }

  const contributions: Array<Omit<NpsContributionLine, "ref">> = [];
  const headAt = cells.findIndex((r) => r[0] === "Date" && (r[1] ?? "").includes("Particulars") && r.some((c) => c.includes("Employee")));
  if (headAt >= 0) {
    const h = cells[headAt];
    const col = (re: RegExp, fallback: number) => {
      const i = h.findIndex((c) => re.test(c));
      return i < 0 ? fallback : i;
    };
    const [up, ee, er, tot] = [col(/Uploaded/i, 2), col(/Employee/i, 3), col(/Employer/i, 4), col(/^Total/i, 5)];
    for (const r of cells.slice(headAt + 1)) {
      if ((r[0] ?? "").startsWith("Transaction Details")) break;
      const date = /^\d{1,2}-[A-Za-z]{3}-\d{4}$/.test(r[0] ?? "") ? parseStatementDate(r[0]) : null;
      if (!date || BALANCE_ROW.test(r[1] ?? "")) continue;
      const employee = rupeeAmount(r[ee]);
      const employer = rupeeAmount(r[er]);
      const total = r[tot] ? rupeeAmount(r[tot]) : employee + employer;
      contributions.push({ date, particulars: r[1] ?? "", uploadedBy: r[up] || null, employee, employer, total });
    }
  }
  const openings = cells
    .filter((r) => (r[1] ?? "").toLowerCase() === "opening balance")
    .map((r) => parseStatementDate(r[0]))
    .filter((d): d is string => !!d)
    .sort();

  return finish({
    cra: "Protean",
    source,
    pran,
    name,
    tier,
    period: { from: openings[0] ?? null, to: valuedOn },
    value: rupeeAmount(figures[0]),
    totalContribution: rupeeAmount(under(/Total Contribution/i)),
    totalWithdrawal: rupeeAmount(under(/Total Withdrawal/i)),
    charges: under(/intermediary charges/i) === null ? null : rupeeAmount(under(/intermediary charges/i)),
    contributionsCount: count ? rupeeAmount(count) : null,
    xirr: percent ? Number(percent[1]) / 100 : null,
    schemeChoice,
    navDate,
    schemes,
    contributions,
  });
}

// -------------------------------------------------------------- PDF

const AMOUNT2 = /\(?-?[\d,]+\.\d{2}\)?/g;
const UPLOADED_BY = /\s(?:eNPS|POP|Nodal|Employer|Corporate|D-?Remit)\b.*$/i;

export function parseNpsPdf(lines: readonly string[]): ParsedNps {
  const ls = lines.map((l) => l.replace(/\s+/g, " ").trim()).filter(Boolean);
  if (!isNpsStatement(ls.join("\n"))) throw new Error(NPS_ERRORS.notNps);
  const head = ls.slice(0, 15).join(" ");
  const tier = /Statement for\s+Tier\s+II\s+Account/i.test(head) ? "II" : "I";
  const pranMatch = /PRAN\D{0,40}?(\d{12})/.exec(ls.join("\n"));
  if (!pranMatch) throw new Error(NPS_ERRORS.noPran);
  const pran = pranMatch[1];
  const nameLine = ls.find((l) => l.startsWith("Subscriber Name"));
  const name = nameLine ? nameLine.replace(/^Subscriber Name\s*:?\s*/, "").replace(/\s*Tier I.*Status.*$/i, "").trim() || null : null;
  const choiceLine = ls.find((l) => l.startsWith("Scheme Choice"));
  const schemeChoice = choiceLine ? choiceLine.replace(/^Scheme Choice\s*-?\s*/, "").trim() || null : null;

  let from: string | null = null;
  let to: string | null = null;
  const span = new RegExp(`(${LONG_DATE.source})\\s+to\\s+(${LONG_DATE.source})`, "i");
  for (const l of ls) {
    const m = span.exec(l);
    if (m) {
      from = longDate(m[1]);
      to = longDate(m[5]);
      break;
    }
  }

  const sumAt = ls.findIndex((l) => l.includes("Investment Summary"));
  const figAt = sumAt < 0 ? -1 : ls.findIndex((l, i) => i >= sumAt && /^₹\s*[\d,]+\.\d{2}\s+\d+\s+₹/.test(l));
  if (figAt < 0) throw new Error(NPS_ERRORS.noSummaryPdf);
  const summary = ls.slice(sumAt, figAt + 1);
  const rupees = [...ls[figAt].matchAll(/₹\s*(\(?-?[\d,]+\.\d{2}\)?)/g)].map((m) => rupeeAmount(m[1]));
  const count = /^₹\s*[\d,]+\.\d{2}\s+(\d+)\s+₹/.exec(ls[figAt])![1];
  const valuedOn = to ?? longDate(summary.map((l) => /as on\s+(.*)$/i.exec(l)?.[1] ?? "").find((t) => longDate(t)) ?? null);
  if (!valuedOn) throw new Error(NPS_ERRORS.noDate);
  const pct = /(-?\d+(?:\.\d+)?)\s*%/.exec([...summary, ls[figAt + 1] ?? ""].join("\n"));

  const schemes: NpsSchemeLine[] = [];
  let navDate: string | null = null;
  const detailAt = ls.findIndex((l) => l.includes("Investment Details - Scheme Wise Summary"));
  if (detailAt >= 0) {
    let end = ls.findIndex((l, i) => i > detailAt && /^(In case of|Changes made|Contribution\/Redemption|Click here)/.test(l));
    if (end < 0) end = ls.length;
    const block = ls.slice(detailAt, end);
    const nav = block.map((l) => /NAV as on\s*(\d{1,2}-[A-Za-z]{3}-\d{4})/.exec(l)).find(Boolean);
    navDate = nav ? parseStatementDate(nav[1]) : null;
    const first = block.findIndex((l) => l.startsWith("NPS TRUST"));
    if (first >= 0) {
      const joined = block.slice(first).join(" ");
      const re =
        /(NPS TRUST.*?)\s+₹?\s*([\d,]+\.\d{2})\s+([\d,]+\.\d{4})\s+₹?\s*([\d,]+\.\d{4})(\s*SCHEME\s*[ECGA]\s*-\s*TIER\s*(?:II|I)\b(?:\s*(?:DIRECT|POP)\b)?)?/g;
      for (const m of joined.matchAll(re)) {
        const full = `${m[1].trim()}${m[5] ? ` ${m[5].trim()}` : ""}`.replace(/\s+/g, " ");
        schemes.push({ name: full, ...schemeParts(full), value: rupeeAmount(m[2]), units: rupeeAmount(m[3]), nav: rupeeAmount(m[4]) });
      }
    }
  }

  const contributions: Array<Omit<NpsContributionLine, "ref">> = [];
  const cAt = ls.findIndex((l) => l.includes("Contribution/Redemption Details"));
  if (cAt >= 0) {
    let end = ls.findIndex((l, i) => i > cAt && /^(Transaction Details|Notes)/.test(l));
    if (end < 0) end = ls.length;
    const rows: Array<{ date: string; text: string }> = [];
    let held: string[] = [];
    for (const l of ls.slice(cAt, end)) {
      if (/^(Contribution|Date Particulars|\(₹\)|No change)/.test(l) || /^-{3,}.*page/i.test(l)) continue;
      const m = /^(\d{1,2}-[A-Za-z]{3}-\d{4})\s*(.*)$/.exec(l);
      if (m) {
        rows.push({ date: m[1], text: [...held, m[2]].filter(Boolean).join(" ") });
        held = [];
      } else if (/^(By|To)\b/.test(l)) held.push(l);
      else if (rows.length) rows[rows.length - 1].text += ` ${l}`;
    }
    for (const r of rows) {
      const date = parseStatementDate(r.date);
      const amounts = [...r.text.matchAll(AMOUNT2)];
      if (!date || amounts.length < 3) continue;
      const last3 = amounts.slice(-3);
      const [employee, employer, total0] = last3.map((m) => statementNumber(m[0]) ?? 0);
      let rest = r.text;
      for (const m of [...last3].reverse()) rest = rest.slice(0, m.index) + rest.slice(m.index! + m[0].length);
      rest = rest.replace(/\s+/g, " ").trim();
      const by = UPLOADED_BY.exec(` ${rest}`);
      const uploadedBy = by ? by[0].trim() : null;
      const particulars = by ? ` ${rest}`.slice(0, by.index).trim() : rest;
      if (BALANCE_ROW.test(particulars)) continue;
      contributions.push({ date, particulars, uploadedBy, employee, employer, total: total0 || employee + employer });
    }
  }

  return finish({
    cra: "Protean",
    source: "pdf",
    pran,
    name,
    tier,
    period: { from, to: valuedOn },
    value: rupees[0] ?? 0,
    totalContribution: rupees[1] ?? 0,
    totalWithdrawal: rupees[2] ?? 0,
    charges: rupees.length >= 5 ? rupees[4] : null,
    contributionsCount: Number(count),
    xirr: pct ? Number(pct[1]) / 100 : null,
    schemeChoice,
    navDate,
    schemes,
    contributions,
  });
}

// ---------------------------------------------------- ledger matching

export interface NpsAssetLike {
  id: number;
  member_id: number | null;
  is_closed: number;
  data: unknown;
  type?: string;
}

type Json = Record<string, unknown>;
const dataOf = (a: NpsAssetLike): Json => readJsonObject(a.data);
const digits = (v: unknown) => String(v ?? "").replace(/\D/g, "");
const tierOf = (d: Json) => (d.tier === "II" ? "II" : "I");

/** The open NPS account this statement belongs to, or null when a new one is to be made. */
export function npsTargetAsset<A extends NpsAssetLike>(assets: readonly A[], s: Pick<ParsedNps, "pran" | "tier">, memberId: number | null): A | null {
  const open = assets.filter((a) => (a.type ?? "nps") === "nps" && !a.is_closed);
  const byPran = open.find((a) => digits(dataOf(a).pran) === s.pran && tierOf(dataOf(a)) === s.tier);
  if (byPran) return byPran;
  const blank = open.filter((a) => a.member_id === memberId && !digits(dataOf(a).pran) && tierOf(dataOf(a)) === s.tier);
  return blank.length === 1 ? blank[0] : null;
}

const words = (name: string) => name.toLowerCase().replace(/\s+/g, " ").trim();

/** The member a statement belongs to: by PRAN on record, else by the subscriber's name. */
export function npsMemberFor(
  members: ReadonlyArray<{ id: number; name: string }>,
  assets: readonly NpsAssetLike[],
  s: Pick<ParsedNps, "pran" | "name">,
): number | null {
  const owner = assets.find((a) => (a.type ?? "nps") === "nps" && digits(dataOf(a).pran) === s.pran && a.member_id !== null);
  if (owner) return owner.member_id;
  return memberByName(members, s.name);
}

/** A member whose name is the given one, else whose first and last names are. */
export function memberByName(members: ReadonlyArray<{ id: number; name: string }>, name: string | null | undefined): number | null {
  if (!name) return null;
  const want = words(name);
  const exact = members.find((m) => words(m.name) === want);
  if (exact) return exact.id;
  const w = want.split(" ");
  const loose = members.find((m) => {
    const mw = words(m.name).split(" ");
    return mw.length >= 2 && mw[0] === w[0] && mw[mw.length - 1] === w[w.length - 1];
  });
  return loose ? loose.id : null;
}

// ------------------------------------------------------------ preview

/** The statement as the account's document takes it. */
export function npsForMerge(s: ParsedNps): NpsStatement {
  return {
    pran: s.pran,
    tier: s.tier,
    period: { from: s.period.from ?? "", to: s.period.to },
    value: s.value,
    totalContribution: s.totalContribution,
    totalWithdrawal: s.totalWithdrawal,
    charges: s.charges,
    xirr: s.xirr,
    schemeChoice: s.schemeChoice,
    navDate: s.navDate ?? "",
    schemes: s.schemes
      .filter((x): x is NpsSchemeLine & { assetClass: NpsClass } => x.assetClass !== null)
      .map(({ assetClass, pfm, units, nav, value }) => ({ assetClass, pfm, units, nav, value })),
    contributions: s.contributions.map(({ date, particulars, employee, employer, total, ref }) => ({ date, particulars, employee, employer, total, ref })),
  };
}

/** Where the statement goes and what it adds, as the import would do it. */
export function npsPreview<A extends NpsAssetLike>(assets: readonly A[], s: ParsedNps, memberId: number | null) {
  const target = npsTargetAsset(assets, s, memberId);
  const merged = mergeNpsStatement(target ? dataOf(target) : {}, npsForMerge(s));
  return { target, ...merged };
}
