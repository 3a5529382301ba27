/** One path as a card: its colour, title and name, and what it would be worth today. */
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { inrChange, inrShort, MINUS, pct } from "@/engines/money";
import type { PathResult } from "@/engines/whatIf";

export function PathCard({
  color,
  title,
  name,
  result,
  actual,
  onRemove,
  removeLabel,
  footer,
}: {
  color: string;
  title: string;
  name: ReactNode;
  result: PathResult | null;
  /** What really happened; none for the actual card itself. */
  actual?: PathResult | null;
  onRemove?: () => void;
  removeLabel?: string;
  footer?: ReactNode;
}) {
  const diff = result && actual ? result.gain - actual.gain : null;
  return (
    <div className="flex min-w-0 flex-col gap-1 rounded-lg border border-border border-t-4 bg-surface p-4" style={{ borderTopColor: color }}>
      <div className="flex items-start justify-between gap-2">
        <div className="label-caps">{title}</div>
        {onRemove && (
          <button type="button" aria-label={removeLabel} onClick={onRemove} className="-m-1 rounded-sm p-1 text-muted hover:bg-soft hover:text-ink">
            <X className="size-4" aria-hidden />
          </button>
        )}
      </div>
      <div className="truncate text-[13px] font-medium text-ink">{name}</div>
      {result && (
        <>
          <div className="num text-2xl font-semibold text-ink">{inrShort(result.value)}</div>
          <div className="text-[13px] text-muted">
            <span className="num">{result.xirr === null ? "—" : (result.xirr < 0 ? MINUS : "+") + pct(Math.abs(result.xirr), 2)}</span> a year
            {diff !== null && ` · ${inrChange(diff)} ${diff < 0 ? "less" : "more"}`}
          </div>
        </>
      )}
      {footer && <div className="mt-1 text-[12px] text-muted">{footer}</div>}
    </div>
  );
}
