/** Rows with a label, a figure and a thin bar as long as the figure's share of the largest. */
import type { ReactNode } from "react";
import { inrShort } from "@/engines/money";
import { cx, SignedValue } from "../controls";

export interface BarItem {
  key: string;
  label: ReactNode;
  sub?: ReactNode;
  value: number;
  right?: ReactNode;
  onClick?: () => void;
}

export function BarList({
  items,
  format = inrShort,
  signed = false,
}: {
  items: ReadonlyArray<BarItem>;
  format?: (value: number) => string;
  signed?: boolean;
}) {
  const scale = Math.max(1e-9, ...items.map((i) => Math.abs(i.value)));
  return (
    <ul className="divide-y divide-line">
      {items.map((i) => {
        const negative = signed && i.value < 0;
        return (
          <li key={i.key}>
            <button
              type="button"
              disabled={!i.onClick}
              onClick={i.onClick}
              className="block w-full px-4 py-2.5 text-left enabled:hover:bg-sunken disabled:cursor-default"
            >
              <span className="flex items-baseline justify-between gap-3">
                <span className="min-w-0">
                  <span className="block truncate text-[13.5px] font-medium text-ink">{i.label}</span>
                  {i.sub && <span className="block truncate text-[12px] text-muted">{i.sub}</span>}
                </span>
                <span className="num shrink-0 text-[13.5px] font-semibold text-ink">
                  {i.right ?? (signed ? <SignedValue value={i.value}>{format(Math.abs(i.value))}</SignedValue> : format(i.value))}
                </span>
              </span>
              <span aria-hidden className="mt-1.5 block h-1 rounded-full bg-line">
                <span
                  className={cx("block h-1 rounded-full", negative ? "bg-loss" : "bg-accent")}
                  style={{ width: `${(Math.abs(i.value) / scale) * 100}%` }}
                />
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
