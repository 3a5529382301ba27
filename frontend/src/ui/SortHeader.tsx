/** A sortable column header: the label and the direction it sorts in. */
import type { ReactNode } from "react";
import { cx } from "./controls";

export type SortDir = "asc" | "desc";

export interface SortState<K extends string> {
  key: K;
  dir: SortDir;
}

/** The next sort after a click on key: the same column flips, a new one starts descending (or as asked). */
export function nextSort<K extends string>(sort: SortState<K>, key: K, first: SortDir = "desc"): SortState<K> {
  return sort.key === key ? { key, dir: sort.dir === "asc" ? "desc" : "asc" } : { key, dir: first };
}

export function SortHeader<K extends string>({
  sortKey,
  label,
  sort,
  onSort,
  right,
  className,
}: {
  sortKey: K;
  label: ReactNode;
  sort: SortState<K>;
  onSort: (key: K) => void;
  right?: boolean;
  className?: string;
}) {
  const active = sort.key === sortKey;
  return (
    <th
      scope="col"
      aria-sort={active ? (sort.dir === "asc" ? "ascending" : "descending") : undefined}
      className={cx("px-3 py-2 font-medium", right ? "text-right" : "text-left", className)}
    >
      <button
        type="button"
        onClick={() => onSort(sortKey)}
        className={cx("inline-flex items-center gap-1 hover:text-ink", right && "flex-row-reverse", active && "text-ink")}
      >
        {label}
        <span aria-hidden className={cx("text-[11px]", !active && "opacity-40")}>
          {active ? (sort.dir === "asc" ? "↑" : "↓") : "↕"}
        </span>
      </button>
    </th>
  );
}
