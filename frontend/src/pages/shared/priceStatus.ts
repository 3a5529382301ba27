/** The texts of the price status and of the refresh's toast. */
import type { RefreshResult } from "@/data/priceRefresh";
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

/** The sources a refresh reports by name, in a person's words. */
const SOURCE_WORDS: Readonly<Record<string, string>> = {
  AMFI: "fund values",
  Quotes: "share prices",
  FX: "exchange rates",
  Dividends: "dividends",
  "Code changes": "code changes",
};

/** A service's error text without the addresses it names ("error sending request for url (http://…)"). */
export function withoutAddresses(text: string): string {
  return text
    .replace(/\s*(?:for url\s*)?\(?\b[a-z][a-z0-9+.-]*:\/\/[^\s)]*\)?/gi, "")
    .replace(/\s{2,}/g, " ")
    .trim();
}

const joinAnd = (words: string[]) => (words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} and ${words[words.length - 1]}`);

/** What the refresh's toast says, in which tone, and the detail behind it (never an address). */
export function refreshToast(r: RefreshResult, now: Date = new Date()): { text: string; tone: "ok" | "err"; detail?: string } {
  const failed = [...new Set(r.errors.map((e) => /^([A-Za-z ]+): /.exec(e)?.[1] ?? "").filter((k) => k in SOURCE_WORDS))];
  if (failed.length) {
    const what = `${joinAnd(failed.map((k) => SOURCE_WORDS[k]))} didn't answer`;
    const t = r.lastUpdated ?? null;
    let text: string;
    if (r.someUpdated) text = `Some prices couldn't be refreshed: ${what}. Try again later.`;
    else {
      const when = t ? `Prices were last updated ${timeAgo(t, now) ?? fmtDateTime(t)}.` : "Prices haven't been fetched yet.";
      text = `Prices couldn't be refreshed: ${what}. ${when} Check the internet connection and try again.`;
    }
    return { text, tone: "err", detail: r.errors.map(withoutAddresses).join(" · ") };
  }
  if (r.errors.length) return { text: r.errors[0], tone: "err" };
  let text = "Prices updated";
  if (r.dividends > 0) text += ` · ${count(r.dividends, "dividend")} added`;
  if (r.failed.length > 0) text += ` · ${r.failed.length} couldn't be priced`;
  return { text, tone: "ok" };
}
