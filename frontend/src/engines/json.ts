/**
 * Stored JSON read leniently: a ledger written by hand, by an older version
 * or half-way through a failure must never stop a computation.
 */

/** JSON text read leniently: anything unreadable, or not what `accept` wants, is `fallback`. */
export function parseJsonOr<T>(text: unknown, fallback: T, accept: (v: unknown) => boolean): T {
  if (typeof text !== "string" || !text) return fallback;
  try {
    const v: unknown = JSON.parse(text);
    return accept(v) ? (v as T) : fallback;
  } catch {
    return fallback;
  }
}

const isPlainObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object" && !Array.isArray(v);

/** A JSON object column, or an already parsed object; anything else reads as {}. */
export function readJsonObject(value: unknown): Record<string, unknown> {
  if (isPlainObject(value)) return value;
  return parseJsonOr<Record<string, unknown>>(value, {}, isPlainObject);
}
