/** The frame every holding notice shares: its words on the left, its actions on the right. */
import type { ReactNode } from "react";

export function NoticeBox({ label, children, actions }: { label?: string; children: ReactNode; actions?: ReactNode }) {
  return (
    <section aria-label={label} className="flex flex-wrap items-start justify-between gap-3 rounded-lg border border-warning/40 bg-warning-soft px-4 py-3 text-[13px] text-ink">
      <div className="min-w-0 flex-1">{children}</div>
      {actions && <div className="flex shrink-0 flex-wrap items-center gap-2">{actions}</div>}
    </section>
  );
}
