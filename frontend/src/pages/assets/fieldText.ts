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
