/** How gain rows read: terms, heads, rates and a year's lots in a word. */
import { GAIN_HEAD_LABELS, type GainHead, type GainRow } from "@/engines/gains";
import { pct } from "@/engines/money";

export const SHORT_HEAD: Readonly<Record<GainHead, string>> = {
  stcg_equity: "STCG",
  ltcg_equity: "LTCG",
  ltcg_other: "LTCG",
  slab: "Slab",
  vda: "Crypto",
  exempt: "Exempt",
};

export const headTitle = (head: GainHead) => GAIN_HEAD_LABELS[head];

/** "slab 30%" for slab-rate rows, "12.5%" for 12.5 %, else whole percents. */
export function rateText(row: Pick<GainRow, "rate">, slabRate: number): string {
  if (row.rate === "slab") return `slab ${pct(slabRate, 0)}`;
  return pct(row.rate, row.rate === 0.125 ? 1 : 0);
}

export const termText = (row: Pick<GainRow, "head" | "term">) => (row.head === "slab" ? "Slab rate" : row.term === "long" ? "Long" : "Short");

/** "Slab rate", "All long", "All short" or "2 long · 3 short" for a year's lots. */
export function termsSummary(rows: ReadonlyArray<Pick<GainRow, "head" | "term">>): string {
  if (rows.length && rows.every((r) => r.head === "slab")) return "Slab rate";
  const long = rows.filter((r) => r.term === "long").length;
  const short = rows.length - long;
  if (!short) return "All long";
  if (!long) return "All short";
  return `${long} long · ${short} short`;
}

/** Adjusted cost differs from cost by more than half a paisa. */
export const adjusted = (r: Pick<GainRow, "cost" | "adjCost">) => Math.abs(r.adjCost - r.cost) > 0.005;
