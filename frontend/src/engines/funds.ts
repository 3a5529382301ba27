/**
 * Fund names as statements, users and the AMFI master write them: the base
 * name, plan and option, matching a name to exactly one scheme, and the
 * allocation bucket of a market holding.
 */

export interface FundName {
  base: string;
  plan: "direct" | "regular";
  option: "growth" | "idcw" | "idcw-payout" | "idcw-reinvest" | null;
}

export const FUND_NAME_STOPWORDS: ReadonlySet<string> = new Set([
  "direct", "regular", "growth", "idcw", "dividend", "payout", "reinvestment", "reinvest", "income", "distribution",
  "cum", "capital", "withdrawal", "plan", "option", "fund", "scheme", "the", "of", "and",
]);

export const DEBT_NAME_PATTERN =
  /debt|bond|liquid|gilt|money market|overnight|corporate|banking and psu|banking & psu|credit risk|duration|floater|arbitrage|hybrid|savings|fixed maturity|fmp|income/i;

export function fundNameTokens(name: string): string[] {
  return name
    .toLowerCase()
    .replace(/\([^)]*\)/g, " ")
    .replace(/[^a-z0-9]+/g, " ")
    .trim()
    .split(" ")
    .filter(Boolean);
}

export function parseFundName(name: string): FundName {
  const tokens = fundNameTokens(name);
  const has = (w: string) => tokens.includes(w);
  const base = tokens.filter((t) => !FUND_NAME_STOPWORDS.has(t)).join(" ");
  let option: FundName["option"] = null;
  if (has("idcw") || has("dividend") || (has("income") && has("distribution"))) {
    option = has("reinvestment") || has("reinvest") ? "idcw-reinvest" : has("payout") ? "idcw-payout" : "idcw";
  } else if (has("growth")) {
    option = "growth";
  }
  return { base, plan: has("direct") ? "direct" : "regular", option };
}

export function fundKeyWords(name: string, count = 2): string[] {
  return parseFundName(name).base.split(" ").filter(Boolean).slice(0, count);
}

function optionsFit(a: FundName["option"], b: FundName["option"]): boolean {
  if (a === null || b === null || a === b) return true;
  return (a === "idcw" && b.startsWith("idcw")) || (b === "idcw" && a.startsWith("idcw"));
}

/** The one scheme whose name reads the same; null when none or several do. */
export function matchSchemeByName(name: string, candidates: ReadonlyArray<{ code: string | number; name: string }>): string | null {
  const wanted = parseFundName(name);
  if (!wanted.base) return null;
  const survivors = candidates.filter((c) => {
    const n = parseFundName(c.name);
    return n.base === wanted.base && n.plan === wanted.plan && optionsFit(n.option, wanted.option);
  });
  return survivors.length === 1 ? String(survivors[0].code) : null;
}

export type FundBucket = "stocks" | "mf_equity" | "mf_debt";

export function fundBucket(instrument: { kind: string; name: string; category?: string | null; mf_category?: string | null }): FundBucket {
  if (instrument.kind !== "mf") return "stocks";
  const category = instrument.mf_category || instrument.category || "";
  const debtName = DEBT_NAME_PATTERN.test(instrument.name);
  if (/equity|elss/i.test(category)) return "mf_equity";
  if (/index|etf|fund of funds|fof/i.test(category)) return debtName ? "mf_debt" : "mf_equity";
  if (/debt|hybrid|solution|other/i.test(category) || debtName) return "mf_debt";
  return "mf_equity";
}
