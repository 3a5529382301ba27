/** The texts of the price status and of the refresh's toast. */
import type { FamilyHolds, RefreshResult } from "@/data/priceRefresh";
import { failureWords } from "@/engines/failureWords";
import { fmtDate, fmtDateTime, timeAgo, todayIso } from "@/engines/dates";
import { count } from "@/engines/plural";

const DAY_MS = 86_400_000;

export interface PriceStatusInput {
  /** When prices were last updated (an instant), or null. */
  updatedAt: string | null;
  refreshIssues: { holdings: number; sources: number } | null;
  lastPriceDate: string | null;
  running: boolean;
}

export interface PriceStatusText {
  /** The lead words and the figure shown in bold after them. */
  lead: string;
  strong: string;
  issue: string | null;
  latestClose: string | null;
  warn: boolean;
  title: string;
}

export function priceStatusText(s: PriceStatusInput, now: Date = new Date(), today: string = todayIso()): PriceStatusText {
  const t = s.updatedAt;
  const time = t ? new Date(t).getTime() : NaN;
  const stale = !t || Number.isNaN(time) || now.getTime() - time > DAY_MS;
  let issue: string | null = null;
  if (t) {
    const sources = s.refreshIssues?.sources ?? 0;
    const holdings = s.refreshIssues?.holdings ?? 0;
    if (sources > 0) issue = `${count(sources, "price source")} didn't answer`;
    else if (holdings > 0) issue = `${count(holdings, "holding")} couldn't be priced`;
    else if (stale) issue = "over a day old";
  }
  const warn = stale || issue !== null;
  const year = String(now.getFullYear());
  let lead: string;
  let strong = "";
  if (s.running) lead = "Refreshing prices…";
  else if (t) {
    const ago = timeAgo(t, now);
    if (ago) {
      lead = "Prices updated ";
      strong = ago;
    } else {
      lead = "Prices as of ";
      strong = fmtDateTime(t).replace(` ${year},`, ",");
    }
  } else lead = "Prices not fetched yet";
  const latestClose =
    !warn && s.lastPriceDate && s.lastPriceDate < today ? `latest close ${fmtDate(s.lastPriceDate).replace(` ${year}`, "")}` : null;
  return {
    lead,
    strong,
    issue,
    latestClose,
    warn,
    title: t ? `Refresh prices · last updated ${fmtDateTime(t)}` : "Refresh prices",
  };
}

/** The source a refresh names by its prefix, in a person's words, for a family holding `holds`; null when it prices nothing the family holds. */
function sourceWords(prefix: string, holds: FamilyHolds | undefined): string | null {
  const h = holds ?? { funds: true, quoted: true, gold: false, foreign: true };
  switch (prefix) {
    case "AMFI":
      return h.funds ? "fund values" : null;
    case "Quotes":
      if (h.quoted) return h.gold ? "share and gold prices" : "share prices";
      return h.gold ? "the gold price" : null;
    case "FX":
      return h.foreign || h.gold ? "exchange rates" : null;
    case "Dividends":
      return h.quoted ? "dividends" : null;
    case "Code changes":
      return h.quoted ? "code changes" : null;
    default:
      return null;
  }
}

const SOURCE_PREFIX = /^(AMFI|Quotes|FX|Dividends|Code changes): ?(.*)$/s;

const joinAnd = (words: string[]) => (words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} and ${words[words.length - 1]}`);
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/**
 * What the refresh's toast says, in which tone, and the detail behind it: services named only
 * for what the family holds, and never an address or a library's words. `all` gives every other
 * message rather than the first (the settings' refresh).
 */
export function refreshToast(r: RefreshResult, now: Date = new Date(), all = false): { text: string; tone: "ok" | "err"; detail?: string } {
  const sources: Array<{ words: string; detail: string }> = [];
  const others: string[] = [];
  let unheard = false;
  for (const e of r.errors) {
    const m = SOURCE_PREFIX.exec(e);
    if (!m) {
      others.push(failureWords(e).text);
      continue;
    }
    const words = sourceWords(m[1], r.holds);
    if (words === null) {
      unheard = true;
      continue;
    }
    const f = failureWords(m[2]);
    if (!sources.some((s) => s.words === words)) sources.push({ words, detail: `${capital(words)}: ${f.detail ?? f.text}` });
  }
  const t = r.lastUpdated ?? null;
  const when = t ? `Prices were last updated ${timeAgo(t, now) ?? fmtDateTime(t)}.` : "Prices haven't been fetched yet.";
  if (sources.length) {
    const what = `${joinAnd(sources.map((s) => s.words))} didn't answer`;
    const text = r.someUpdated
      ? `Some prices couldn't be refreshed: ${what}. Try again later.`
      : `Prices couldn't be refreshed: ${what}. ${when} Check the internet connection and try again.`;
    return { text, tone: "err", detail: sources.map((s) => s.detail).join(" · ") };
  }
  if (others.length) return { text: all ? others.join(" · ") : others[0], tone: "err" };
  if (unheard && !r.someUpdated) return { text: `Prices couldn't be refreshed. ${when} Check the internet connection and try again.`, tone: "err" };
  let text = "Prices updated";
  if (r.dividends > 0) text += ` · ${count(r.dividends, "dividend")} added`;
  if (r.failed.length > 0) text += ` · ${r.failed.length} couldn't be priced`;
  return { text, tone: "ok" };
}
