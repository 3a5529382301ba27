/**
 * Gains and changes with their sign. A figure that reads as zero once rounded to what is written
 * ("0", "0.0%") is no gain and no loss: it carries no sign, and its colour and arrow are neutral.
 */
import { fmtNum, MINUS } from "./money";

/** Whether a written figure shows any amount at all: "₹0", "0.0%" and "—" do not. */
export const showsAmount = (text: string): boolean => /[1-9]/.test(text);

/**
 * The way a figure is painted: up, down or neither. `text`, when given, is the figure as written;
 * a value that rounds to nothing there is neither.
 */
export function shownSign(value: number | null | undefined, text?: string | null): -1 | 0 | 1 {
  if (typeof value !== "number" || !Number.isFinite(value) || Math.abs(value) < 1e-9) return 0;
  if (typeof text === "string" && !showsAmount(text)) return 0;
  return value > 0 ? 1 : -1;
}

const signed = (value: number, magnitude: string): string => {
  const sign = shownSign(value, magnitude);
  return (sign > 0 ? "+" : sign < 0 ? MINUS : "") + magnitude;
};

/** A signed whole-rupee figure: "+1,200", "−350", and "0" for less than half a rupee either way. */
export function signedNum(value: number | null | undefined): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "—";
  return signed(value, fmtNum(Math.abs(value)));
}

/** A signed percentage: "+5.0%", "−2.5%", and "0.0%" for what rounds to it; "—" for none. */
export function signedPct(fraction: number | null | undefined, decimals = 1): string {
  if (typeof fraction !== "number" || !Number.isFinite(fraction)) return "—";
  return signed(fraction, `${(Math.abs(fraction) * 100).toFixed(decimals)}%`);
}
