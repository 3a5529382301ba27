import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { addDays, addMonths, fmtDate, MONTHS_LONG, parseIsoDate, todayIso } from "@/engines/dates";
import { Button, cx } from "./controls";

const WEEKDAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

function startDay(value: string, max: string | undefined, today: string): string {
  if (value) return value.slice(0, 10);
  if (max && max < today) return max;
  return today;
}

/** Month grid with keyboard moves; only the focused day is in the tab order. */
export function Calendar({
  value,
  min,
  max,
  onPick,
  onClose,
}: {
  value: string;
  min?: string;
  max?: string;
  onPick: (date: string) => void;
  onClose: () => void;
}) {
  const today = todayIso();
  const [focus, setFocus] = useState(() => startDay(value, max, today));
  const [moved, setMoved] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const year = Number(focus.slice(0, 4));
  const month = Number(focus.slice(5, 7));

  useEffect(() => {
    if (moved) grid.current?.querySelector<HTMLButtonElement>(`[data-day="${focus}"]`)?.focus();
  }, [focus, moved]);

  const outside = (d: string) => (min !== undefined && min !== "" && d < min) || (max !== undefined && max !== "" && d > max);
  const move = (d: string) => {
    setMoved(true);
    setFocus(d);
  };
  // A month picked from the selects keeps the day, clamped to the month's length.
  const goMonth = (y: number, m: number) => setFocus(addMonths(focus, (y - year) * 12 + (m - month)));

  const onKey = (e: KeyboardEvent) => {
    const step: Record<string, () => string> = {
      ArrowLeft: () => addDays(focus, -1),
      ArrowRight: () => addDays(focus, 1),
      ArrowUp: () => addDays(focus, -7),
      ArrowDown: () => addDays(focus, 7),
      PageUp: () => addMonths(focus, -1),
      PageDown: () => addMonths(focus, 1),
    };
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    } else if (step[e.key]) {
      e.preventDefault();
      move(step[e.key]());
    }
  };

  const first = `${focus.slice(0, 8)}01`;
  const offset = (parseIsoDate(first).getDay() + 6) % 7;
  const length = Number(addDays(addMonths(first, 1), -1).slice(8, 10));
  const days = Array.from({ length }, (_, i) => addDays(first, i));
  const thisYear = Number(today.slice(0, 4));
  const years = Array.from({ length: 120 }, (_, i) => thisYear + 10 - i);

  return (
    <div
      role="dialog"
      aria-label="Choose a date"
      className="enter w-[280px] rounded-lg border border-border bg-surface p-3 shadow-xl"
      onKeyDown={onKey}
    >
      <div className="mb-2 flex items-center gap-1">
        <button
          type="button"
          aria-label="Previous month"
          className="rounded-sm p-1 text-muted hover:bg-soft"
          onClick={() => move(addMonths(focus, -1))}
        >
          <ChevronLeft className="size-4" aria-hidden />
        </button>
        <select
          aria-label="Month"
          value={month}
          onChange={(e) => goMonth(year, Number(e.target.value))}
          className="h-7 flex-1 rounded-sm border border-control/60 bg-elevated px-1 text-[13px] text-ink"
        >
          {MONTHS_LONG.map((name, i) => (
            <option key={name} value={i + 1}>
              {name}
            </option>
          ))}
        </select>
        <select
          aria-label="Year"
          value={year}
          onChange={(e) => goMonth(Number(e.target.value), month)}
          className="h-7 rounded-sm border border-control/60 bg-elevated px-1 text-[13px] text-ink"
        >
          {!years.includes(year) && <option value={year}>{year}</option>}
          {years.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
        <button
          type="button"
          aria-label="Next month"
          className="rounded-sm p-1 text-muted hover:bg-soft"
          onClick={() => move(addMonths(focus, 1))}
        >
          <ChevronRight className="size-4" aria-hidden />
        </button>
      </div>
      <div className="grid grid-cols-7 text-center text-[11px] font-semibold text-muted">
        {WEEKDAYS.map((d) => (
          <div key={d} className="py-1">
            {d}
          </div>
        ))}
      </div>
      <div ref={grid} className="grid grid-cols-7 gap-0.5" role="grid">
        {Array.from({ length: offset }, (_, i) => (
          <span key={`b${i}`} />
        ))}
        {days.map((d) => {
          const selected = d === value.slice(0, 10);
          return (
            <button
              key={d}
              type="button"
              data-day={d}
              aria-label={fmtDate(d)}
              aria-pressed={selected}
              tabIndex={d === focus ? 0 : -1}
              disabled={outside(d)}
              onClick={() => onPick(d)}
              className={cx(
                "num h-8 rounded-sm text-[13px] disabled:cursor-not-allowed disabled:opacity-30",
                selected ? "bg-primary font-semibold text-on-primary" : "text-ink hover:bg-soft",
                !selected && d === today && "ring-1 ring-primary ring-inset",
              )}
            >
              {Number(d.slice(8, 10))}
            </button>
          );
        })}
      </div>
      <div className="mt-2 flex justify-between border-t border-line pt-2">
        <Button size="sm" variant="ghost" disabled={outside(today)} onClick={() => onPick(today)}>
          Today
        </Button>
        <Button size="sm" variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
    </div>
  );
}
