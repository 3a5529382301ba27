import { inrShort } from "@/engines/money";
import type { LegendItem } from "@/ui/charts";
import { cx } from "@/ui";

export const EARNED = "var(--primary)";
export const FROM_INCOME = "var(--contrib)";
export const NOT_FROM_INCOME = "var(--nonincome)";
export const FELL = "var(--loss)";

export const LEGEND: ReadonlyArray<LegendItem> = [
  { label: "Investments earned", color: EARNED },
  { label: "From income", color: FROM_INCOME },
  { label: "Not from income", color: NOT_FROM_INCOME },
];
export const FELL_LEGEND = { label: "Investments fell", color: FELL };

/** Earned, from income and not from income side by side, each as wide as its share. */
export function SplitBar({ earned, fromIncome, notFromIncome, className }: { earned: number; fromIncome: number; notFromIncome: number; className?: string }) {
  const parts = [
    { v: Math.abs(earned), color: earned < 0 ? FELL : EARNED },
    { v: Math.abs(fromIncome), color: FROM_INCOME },
    { v: Math.abs(notFromIncome), color: NOT_FROM_INCOME },
  ].filter((p) => p.v >= 0.5);
  const sum = parts.reduce((s, p) => s + p.v, 0);
  return (
    <div
      role="img"
      aria-label={`Earned ${inrShort(earned)}, from income ${inrShort(fromIncome)}, not from income ${inrShort(notFromIncome)}`}
      className={cx("flex h-2 w-full overflow-hidden rounded-full bg-sunken", className)}
    >
      {parts.map((p, i) => (
        <span key={i} style={{ width: `${(p.v / sum) * 100}%`, background: p.color }} />
      ))}
    </div>
  );
}
