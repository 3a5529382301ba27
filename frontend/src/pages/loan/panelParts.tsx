/** What the loan's panels share: a label and its figure on one row, and a list of recorded entries. */
import type { ReactNode } from "react";
import type { LoanData } from "@/engines/loans/schedule";
import { cx } from "@/ui";

export type Entry = Record<string, unknown>;

export function Row({ label, value, hint, bold }: { label: ReactNode; value: ReactNode; hint?: ReactNode; bold?: boolean }) {
  return (
    <li className={cx("flex items-baseline justify-between gap-4 px-5 py-2.5 text-[14px]", bold && "font-semibold")}>
      <div className="min-w-0">
        <div className="text-ink">{label}</div>
        {hint && <div className="text-[13px] font-normal text-muted">{hint}</div>}
      </div>
      <div className="num shrink-0 text-right text-ink">{value}</div>
    </li>
  );
}

export const list = (data: LoanData, key: string): Entry[] => (Array.isArray(data[key]) ? (data[key] as Entry[]) : []);
