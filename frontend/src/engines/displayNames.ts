/**
 * How a fund's long scheme name is shortened wherever the family reads it:
 * "Example Equity Fund - Direct Plan - Growth" becomes
 * "Example Equity Fund · Direct". Lists, tiles, texts and dialogs all use
 * this one rule, so a holding reads the same on every screen.
 */
const DIRECT = /\s*-\s*Direct(?:\s+Plan)?\b\s*(?:-\s*)?/i;
const TRAILING_GROWTH = /(?:\s*-\s*|\s+|^)Growth(?:\s+Option)?\s*$/i;

export function fundDisplayName(name: string | null | undefined): string {
  return (name ?? "")
    .replace(DIRECT, " · Direct ")
    .replace(TRAILING_GROWTH, "")
    .replace(/\s+/g, " ")
    .trim();
}

/** The short display name of an instrument: the same rule. */
export const shortDisplayName = fundDisplayName;
