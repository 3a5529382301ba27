/** Small pieces the import page's cards share. */
import type { ReactNode } from "react";
import { Loader2 } from "lucide-react";
import type { MemberRow } from "@/data/records";
import { fmtNum } from "@/engines/money";
import { Field, Select, cx } from "@/ui";

export function MemberSelect({
  members,
  value,
  onChange,
  label = "Import into",
}: {
  members: readonly MemberRow[];
  value: number | null;
  onChange: (id: number) => void;
  label?: string;
}) {
  return (
    <Field label={label}>
      <Select value={value ?? ""} onChange={(e) => onChange(Number(e.target.value))}>
        {value === null && <option value="">Choose a member</option>}
        {members.map((m) => (
          <option key={m.id} value={m.id}>
            {m.name}
          </option>
        ))}
      </Select>
    </Field>
  );
}

export function Fact({ label, children, sub }: { label: ReactNode; children: ReactNode; sub?: ReactNode }) {
  return (
    <div className="min-w-0">
      <div className="text-[12px] text-muted">{label}</div>
      <div className="truncate font-medium text-ink">{children}</div>
      {sub && <div className="truncate text-[12px] text-muted">{sub}</div>}
    </div>
  );
}

export function ErrorLine({ children }: { children: ReactNode }) {
  if (!children) return null;
  return (
    <p role="alert" className="text-[13px] text-loss">
      {children}
    </p>
  );
}

/** Work in progress, with a count when it is known. */
export function Working({ label, done, total }: { label: string; done?: number; total?: number }) {
  return (
    <div role="status" className="flex items-center gap-2 text-[13px] text-muted">
      <Loader2 aria-hidden className="size-4 animate-spin" />
      {label}
      {total ? ` ${fmtNum(Math.min(done ?? 0, total))} / ${fmtNum(total)}` : ""}
    </div>
  );
}

export function Notes({ items, shown = 4 }: { items: readonly string[]; shown?: number }) {
  if (!items.length) return null;
  return (
    <ul className="space-y-1 rounded-md bg-warning-soft px-4 py-3 text-[13px] text-ink-2">
      {items.slice(0, shown).map((w, i) => (
        <li key={i}>{w}</li>
      ))}
      {items.length > shown && <li className="text-muted">+ {items.length - shown} more notes</li>}
    </ul>
  );
}

export const TABLE = "w-full min-w-[640px] text-left text-[13px]";
export const TH = "border-b border-line px-3 py-2 font-medium text-muted";
export const TD = "border-b border-line px-3 py-2 align-top";

export function TableBox({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cx("overflow-x-auto rounded-md border border-line", className)}>{children}</div>;
}

export { count as plural } from "@/engines/plural";
