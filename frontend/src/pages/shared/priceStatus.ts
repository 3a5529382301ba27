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

/** What the refresh's toast says, and in which tone. */
export function refreshToast(r: RefreshResult): { text: string; tone: "ok" | "err" } {
  if (r.errors.length) return { text: r.errors[0], tone: "err" };
  let text = "Prices updated";
  if (r.dividends > 0) text += ` · ${count(r.dividends, "dividend")} added`;
  if (r.failed.length > 0) text += ` · ${r.failed.length} couldn't be priced`;
  return { text, tone: "ok" };
}
