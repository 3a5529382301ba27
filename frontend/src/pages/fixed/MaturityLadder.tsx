/** A bar per month of the next two years: what deposits, schemes and bonds pay back in it. */
import { inr, inrShort } from "@/engines/money";
import { cx, paletteColor } from "@/ui";
import { ladderAxisLabels, monthLabel } from "@/pages/assets/holdingsRows";
import { count } from "@/engines/plural";

export interface Ladder {
  months: ReadonlyArray<{ key: string; amount: number; count: number }>;
  later: { amount: number; count: number };
}

export function ladderBarHeight(amount: number, scale: number): number {
  return Math.max(6, (amount / scale) * 80);
}

export function MaturityLadder({
  ladder,
  month,
  onMonth,
  title,
}: {
  ladder: Ladder;
  month: string | null;
  onMonth: (month: string | null) => void;
  title?: string;
}) {
  const scale = Math.max(1, ...ladder.months.map((m) => m.amount));
  const labels = ladderAxisLabels(ladder.months.map((m) => m.key));
  return (
    <div>
      <div className="mb-2 flex flex-wrap items-baseline justify-between gap-2 text-[13px] text-muted">
        {title && <span className="font-medium text-ink">{title}</span>}
        <span>
          {ladder.later.count > 0 && `+ ${ladder.later.count} later (${inrShort(ladder.later.amount)}) · `}
          Click a month to filter
        </span>
      </div>
      <div role="group" aria-label="Amount maturing by month" className="grid h-36 grid-cols-[repeat(24,minmax(0,1fr))] items-end gap-1">
        {ladder.months.map((m, i) => {
          const chosen = m.key === month;
          const text = `${monthLabel(m.key)}: ${m.count ? `${count(m.count, "deposit")}, ${inr(m.amount)}` : "none"}`;
          const color = chosen ? "var(--ink)" : i < 3 ? "var(--primary)" : paletteColor(4);
          return (
            <button
              key={m.key}
              type="button"
              disabled={m.count === 0}
              aria-pressed={chosen}
              aria-label={text}
              title={text}
              onClick={() => onMonth(chosen ? null : m.key)}
              className="group relative flex h-full flex-col items-center justify-end focus:outline-none"
            >
              {m.count > 0 && (
                <span className={cx("num mb-0.5 text-[10px] whitespace-nowrap text-ink-2", chosen ? "visible" : "invisible group-hover:visible group-focus-visible:visible")}>
                  {inrShort(m.amount)}
                </span>
              )}
              <span
                className={cx("w-full rounded-t-sm transition-opacity", m.count ? "group-hover:opacity-75" : "bg-line")}
                style={m.count ? { height: `${ladderBarHeight(m.amount, scale)}%`, background: color } : { height: 2 }}
              />
            </button>
          );
        })}
      </div>
      <div aria-hidden className="mt-1 grid grid-cols-[repeat(24,minmax(0,1fr))] gap-1 text-[11px] whitespace-nowrap text-muted">
        {labels.map((l, i) => (
          // A label runs into the next column unless that column has its own label.
          <span key={i} className={labels[i + 1] ? "truncate" : "overflow-visible"}>
            {l}
          </span>
        ))}
      </div>
    </div>
  );
}
