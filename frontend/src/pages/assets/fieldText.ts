/**
 * How a stored field of a holding reads on its page: money in full rupees,
 * dates in the user's format, percents with their sign, a choice by its
 * label; anything else as the text it is.
 */
import type { AssetField } from "@/engines/catalog";
import { fmtDate } from "@/engines/dates";
import { fmtForeign, inr } from "@/engines/money";
import { readNumber } from "@/engines/catalog";

/** `currency`: the holding's own currency when its amounts are kept in it (a foreign bank balance). */
export function fieldText(field: Pick<AssetField, "kind" | "options">, value: unknown, currency = "INR"): string {
  if (value === undefined || value === null) return "";
  switch (field.kind) {
    case "money":
      return currency === "INR" ? inr(readNumber(value)) : fmtForeign(readNumber(value), currency);
    case "date":
      return typeof value === "string" ? fmtDate(value) : String(value);
    case "percent":
      return `${typeof value === "number" ? value : String(value).trim()}%`;
    case "select": {
      const text = String(value);
      return field.options?.find((o) => o.value === text)?.label ?? text;
    }
    default:
      return String(value);
  }
}

// Past forms that do not end in "-ed".
const PAST = new Set(["bought", "sold", "paid", "taken", "made", "begun", "given", "lent", "built", "got"]);

/**
 * What a required date field asks for when it is left blank, in plain words: "Opened on" →
 * "Enter the date it was opened", "Matures on" → "Enter the date it matures", "First payout on" →
 * "Enter the date of the first payout".
 */
export function missingDateText(label: string): string {
  const what = label
    .replace(/\s*\([^)]*\)\s*$/, "")
    .replace(/\s+on$/i, "")
    .trim();
  const lower = what.toLowerCase();
  const words = lower.split(/\s+/);
  const last = words[words.length - 1];
  const past = last.endsWith("ed") || PAST.has(last);
  const present = !past && last.endsWith("s") && !last.endsWith("ss");
  if (words.length === 1) {
    if (past) return `Enter the date it was ${lower}`;
    if (present) return `Enter the date it ${lower}`;
    return `Enter the date of the ${lower}`;
  }
  if (past || present) return `Enter the date the ${lower}`;
  return `Enter the date of the ${lower}`;
}
