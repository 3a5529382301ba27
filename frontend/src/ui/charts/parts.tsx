/** What every chart shares: the tooltip box and rows, the legend and the empty text. */
import type { ReactNode } from "react";
import { cx } from "../controls";

export interface LegendItem {
  label: string;
  color: string;
  line?: boolean;
  dashed?: boolean;
}

export const GROWTH_LEGEND: readonly LegendItem[] = [
  { label: "New money", color: "var(--s5)" },
  { label: "Growth", color: "var(--primary)" },
  { label: "Loss", color: "var(--loss)" },
];

export const NET_WORTH_LEGEND: readonly LegendItem[] = [
  { label: "Net worth", color: "var(--primary)", line: true },
  { label: "Your own money in", color: "var(--contrib)", line: true, dashed: true },
];

export const SAVED_LEGEND: readonly LegendItem[] = [
  { label: "Saved", color: "var(--s5)" },
  { label: "Earned", color: "var(--primary)" },
  { label: "Borrowed more than saved", color: "transparent", dashed: true },
  { label: "Loss", color: "var(--loss)" },
];

export const CASH_FLOW_LEGEND: readonly LegendItem[] = [
  { label: "Income", color: "var(--primary)" },
  { label: "Maturities & interest", color: "var(--cat-cash)" },
  { label: "EMIs & premiums", color: "var(--cat-fixed)" },
  { label: "SIPs", color: "var(--cat-equity)" },
];

/** The cash-flow legend of the series that have money in some month. */
export function cashFlowLegend(months: ReadonlyArray<{ income: number; otherIn: number; dues: number; sips: number }>): LegendItem[] {
  const fields = ["income", "otherIn", "dues", "sips"] as const;
  return CASH_FLOW_LEGEND.filter((_, i) => months.some((m) => Math.abs(m[fields[i]]) > 0));
}

export const LOAN_LEGEND: readonly LegendItem[] = [
  { label: "Your loan", color: "var(--primary)" },
  { label: "As first agreed", color: "var(--contrib)", line: true, dashed: true },
];

export const LOAN_YEARS_LEGEND: readonly LegendItem[] = [
  { label: "Interest", color: "var(--s6)" },
  { label: "Principal in EMIs", color: "var(--s3)" },
  { label: "Prepaid", color: "var(--s0)" },
];

export const PATH_COLORS = ["var(--primary)", "var(--s3)", "var(--s5)"] as const;

export function ChartLegend({ items, className }: { items: ReadonlyArray<LegendItem>; className?: string }) {
  return (
    <ul className={cx("flex flex-wrap gap-x-4 gap-y-1 text-[12px] text-muted", className)}>
      {items.map((i) => (
        <li key={i.label} className="inline-flex items-center gap-1.5">
          {i.line ? (
            <span aria-hidden className="w-4 border-t-2" style={{ borderColor: i.color, borderStyle: i.dashed ? "dashed" : "solid" }} />
          ) : i.dashed ? (
            <span aria-hidden className="size-2.5 rounded-[2px] border border-dashed border-[var(--contrib)]" />
          ) : (
            <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: i.color }} />
          )}
          {i.label}
        </li>
      ))}
    </ul>
  );
}

export function ChartTooltipBox({ title, children }: { title?: ReactNode; children?: ReactNode }) {
  return (
    <div className="min-w-[190px] rounded-md border border-border bg-elevated px-3 py-2 text-[12.5px] shadow-lg">
      {title !== undefined && <div className="mb-1 font-semibold text-ink">{title}</div>}
      {children}
    </div>
  );
}

export function ChartTooltipRow({ label, value, color, bold }: { label: ReactNode; value: ReactNode; color?: string; bold?: boolean }) {
  return (
    <div className="flex items-baseline justify-between gap-4">
      <span className="text-muted" style={color ? { color } : undefined}>
        {label}
      </span>
      <span className={cx("num text-right text-ink", bold && "font-semibold")}>{value}</span>
    </div>
  );
}

export function ChartEmpty({ height, children }: { height: number; children: ReactNode }) {
  return (
    <div className="flex items-center justify-center rounded-md bg-sunken px-6 text-center text-[13px] text-muted" style={{ height }}>
      {children}
    </div>
  );
}
