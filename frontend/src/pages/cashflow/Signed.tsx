import { inrShort } from "@/engines/money";
import { SignedValue } from "@/ui";

/**
 * An amount whose sign is shown by the triangle and colour of `SignedValue`,
 * so the figure itself is the magnitude. Money below half a rupee reads as
 * an unsigned zero.
 */
export function Signed({ value, format = inrShort, zeroBelow = 0.5 }: { value: number | null; format?: (n: number) => string; zeroBelow?: number }) {
  if (value === null || !Number.isFinite(value)) return <SignedValue value={null}>—</SignedValue>;
  const v = Math.abs(value) < zeroBelow ? 0 : value;
  return <SignedValue value={v}>{format(Math.abs(v))}</SignedValue>;
}
