/**
 * Long lists folded by financial year: the newest year open, the others one
 * row each with their count and totals, opened one at a time or all at once.
 */
import { ChevronDown, ChevronRight } from "lucide-react";
import { Fragment, useCallback, useMemo, useState, type ReactNode } from "react";
import { fyLabel, fyOf } from "@/engines/dates";
import { Button } from "@/ui";
import { count } from "@/engines/plural";

export interface YearGroup<T> {
  fy: number;
  rows: T[];
}

/** Rows grouped by the financial year of their date, in the order the years first appear. */
export function groupByFy<T>(rows: ReadonlyArray<T>, dateOf: (row: T) => string): YearGroup<T>[] {
  const groups = new Map<number, T[]>();
  for (const r of rows) {
    const fy = fyOf(dateOf(r));
    const list = groups.get(fy);
    if (list) list.push(r);
    else groups.set(fy, [r]);
  }
  return [...groups].map(([fy, list]) => ({ fy, rows: list }));
}

export interface YearFolding {
  isOpen: (fy: number) => boolean;
  toggle: (fy: number) => void;
  all: boolean;
  setAll: (all: boolean) => void;
}

/** Which years are open: at first only the largest (or every one when asked). */
export function useYearFolding(years: ReadonlyArray<number>, allOpenAtFirst = false): YearFolding {
  const [all, setAllState] = useState(allOpenAtFirst);
  // null until the person picks: the largest year stays open as the years load.
  const [picked, setPicked] = useState<ReadonlySet<number> | null>(null);
  const latest = years.length ? Math.max(...years) : null;
  const open = useMemo(() => picked ?? new Set(latest === null ? [] : [latest]), [picked, latest]);

  const isOpen = useCallback((fy: number) => all || open.has(fy), [all, open]);
  const toggle = useCallback(
    (fy: number) => {
      if (all) {
        setAllState(false);
        setPicked(new Set(years.filter((y) => y !== fy)));
        return;
      }
      const next = new Set(open);
      if (next.has(fy)) next.delete(fy);
      else next.add(fy);
      setPicked(next);
    },
    [all, open, years],
  );
  const setAll = useCallback((value: boolean) => {
    setAllState(value);
    if (!value) setPicked(null);
  }, []);
  return { isOpen, toggle, all, setAll };
}

/** The table body of folded years: a group row per year, then its rows while open. */
export function YearGroupRows<T>({
  groups,
  isOpen,
  toggle,
  noun,
  summary,
  row,
  label = fyLabel,
}: {
  groups: ReadonlyArray<YearGroup<T>>;
  isOpen: (fy: number) => boolean;
  toggle: (fy: number) => void;
  /** Singular and plural, e.g. ["transaction", "transactions"]. */
  noun: readonly [string, string];
  /** The cells after the year cell, for the year's totals. */
  summary?: (group: YearGroup<T>) => ReactNode;
  row: (row: T, index: number) => ReactNode;
  label?: (fy: number) => string;
}) {
  return (
    <>
      {groups.map((g) => {
        const open = isOpen(g.fy);
        const Chevron = open ? ChevronDown : ChevronRight;
        return (
          <Fragment key={g.fy}>
            <tr className="border-t border-line bg-sunken">
              <th scope="rowgroup" className="px-3 py-2 text-left font-medium">
                <button
                  type="button"
                  aria-expanded={open}
                  onClick={() => toggle(g.fy)}
                  className="inline-flex items-center gap-1.5 text-ink hover:text-primary"
                >
                  <Chevron aria-hidden className="size-4" />
                  <span>{label(g.fy)}</span>{" "}
                  <span className="font-normal text-muted">
                    · {count(g.rows.length, noun[0], noun[1])}
                  </span>
                </button>
              </th>
              {summary?.(g)}
            </tr>
            {open && g.rows.map((r, i) => row(r, i))}
          </Fragment>
        );
      })}
    </>
  );
}

/** "Expand all <n> years" / "Show latest year only". */
export function ExpandAllToggle({ all, setAll, years }: { all: boolean; setAll: (all: boolean) => void; years: number }) {
  return (
    <Button variant="link" size="sm" onClick={() => setAll(!all)}>
      {all ? "Show latest year only" : `Expand all ${count(years, "year")}`}
    </Button>
  );
}
