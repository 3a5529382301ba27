import { parseAmount } from "@/engines/money";

/**
 * What a month's correction box asks for: an empty box skips the month
 * (0), an amount is stored, and text that is no amount is refused so a
 * typo never wipes a month's income. Income is never below 0.
 */
export function readCorrection(text: string): { amount: number } | { error: string } {
  if (!text.trim()) return { amount: 0 };
  const amount = parseAmount(text);
  if (amount === null) return { error: "Enter an amount, or leave it empty to skip this month." };
  if (amount < 0) return { error: "The amount received can't be negative." };
  return { amount };
}
