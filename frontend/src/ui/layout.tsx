/** Cards, headers and the summary block the asset pages share. */
import type { ReactNode } from "react";
import { pct } from "@/engines/money";
import { paletteColor } from "./colors";
import { cx } from "./controls";

/** The full text as a tooltip when a title is plain text (a cut name still reads whole on hover). */
const tip = (node: ReactNode) => (typeof node === "string" || typeof node === "number" ? String(node) : undefined);

export function Card({
  title,
  sub,
  right,
  pad,
  className,
  children,
}: {
  title?: ReactNode;
  sub?: ReactNode;
  right?: ReactNode;
  pad?: boolean;
  className?: string;
  children?: ReactNode;
}) {
  const header = title !== undefined || sub !== undefined || right !== undefined;
  return (
    <section className={cx("rounded-lg border border-border bg-surface", className)}>
      {header && (
        <header className="flex items-start justify-between gap-4 border-b border-line px-5 py-3.5">
          <div className="min-w-0">
            {title !== undefined && (
              <h2 className="truncate text-[15px] font-semibold text-ink" title={tip(title)}>
                {title}
              </h2>
            )}
            {sub !== undefined && <div className="text-[13px] text-muted">{sub}</div>}
          </div>
          {right}
        </header>
      )}
      <div className={cx(pad && "p-5")}>{children}</div>
    </section>
  );
}

export function PageHeader({
  eyebrow,
  title,
  actions,
  children,
}: {
  eyebrow?: ReactNode;
  title: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <header className="mb-6 flex flex-wrap items-end justify-between gap-4">
      <div className="max-w-full min-w-0">
        {eyebrow && (
          <div className="label-caps mb-1 truncate" title={tip(eyebrow)}>
            {eyebrow}
          </div>
        )}
        <h1 className="truncate text-2xl font-semibold tracking-tight text-ink" title={tip(title)}>
          {title}
        </h1>
        {children && <p className="mt-1 max-w-2xl text-muted">{children}</p>}
      </div>
      {actions && <div className="no-print flex items-center gap-2">{actions}</div>}
    </header>
  );
}

export function KpiCell({ label, value, sub }: { label: ReactNode; value: ReactNode; sub?: ReactNode }) {
  return (
    <div className="min-w-0">
      <div className="label-caps">{label}</div>
      <div className="num mt-1 truncate text-2xl font-semibold text-ink">{value}</div>
      {sub && <div className="mt-0.5 text-[13px] text-muted">{sub}</div>}
    </div>
  );
}

export interface Kpi {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
}

export interface AllocItem {
  key: string;
  label: string;
  value: number;
  color?: string;
}

/** Items worth drawing: positive, coloured, largest first, with the total of the positives. */
export function allocation(items: ReadonlyArray<AllocItem>) {
  const total = items.reduce((s, i) => s + Math.max(0, i.value), 0);
  const shown = items
    .map((item, i) => ({ ...item, color: item.color ?? paletteColor(i) }))
    .filter((i) => i.value > 0)
    .sort((a, b) => b.value - a.value);
  return { total, shown };
}

export function SummaryBlock({
  kpis,
  alloc = [],
  onJump,
}: {
  kpis: ReadonlyArray<Kpi>;
  alloc?: ReadonlyArray<AllocItem>;
  onJump?: (key: string) => void;
}) {
  const { total, shown } = allocation(alloc);
  const cols = kpis.length === 3 ? "md:grid-cols-3" : "md:grid-cols-4";
  return (
    <div className="rounded-lg border border-border bg-surface p-5">
      <div className={cx("grid grid-cols-2 gap-5", cols)}>
        {kpis.map((k, i) => (
          <KpiCell key={i} {...k} />
        ))}
      </div>
      {shown.length >= 2 && (
        <div className="mt-5">
          <div
            role="img"
            aria-label={shown.map((i) => `${i.label} ${pct(i.value / total, 0)}`).join(", ")}
            className="flex h-2.5 gap-[2px] overflow-hidden rounded-sm"
          >
            {shown.map((i) => (
              <span key={i.key} style={{ width: `${(i.value / total) * 100}%`, background: i.color }} />
            ))}
          </div>
          <ul className="mt-3 flex flex-wrap gap-x-5 gap-y-1.5 text-[13px]">
            {shown.map((i) => {
              const body = (
                <>
                  <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: i.color }} />
                  <span className="text-ink-2">{i.label}</span>
                  <b className="num text-ink">{pct(i.value / total, 0)}</b>
                </>
              );
              return (
                <li key={i.key}>
                  {onJump ? (
                    <button type="button" onClick={() => onJump(i.key)} className="inline-flex items-center gap-1.5 hover:underline">
                      {body}
                    </button>
                  ) : (
                    <span className="inline-flex items-center gap-1.5">{body}</span>
                  )}
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </div>
  );
}

export function StatList({ items }: { items: ReadonlyArray<{ label: ReactNode; value: ReactNode }> }) {
  if (items.length === 0) return null;
  return (
    <dl className="flex flex-wrap gap-x-6 gap-y-2">
      {items.map((s, i) => (
        <div key={i}>
          <dt className="text-[12px] text-muted">{s.label}</dt>
          <dd className="num font-medium text-ink">{s.value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function SectionCard({
  id,
  title,
  sub,
  stats = [],
  action,
  wide,
  children,
}: {
  id?: string;
  title: ReactNode;
  sub?: ReactNode;
  stats?: ReadonlyArray<{ label: ReactNode; value: ReactNode }>;
  action?: ReactNode;
  wide?: boolean;
  children?: ReactNode;
}) {
  return (
    <section id={id} className={cx("rounded-lg border border-border bg-surface", wide && "min-[1180px]:col-span-2")}>
      <header className="flex flex-wrap items-start justify-between gap-4 border-b border-line px-5 py-3.5">
        <div className="max-w-full min-w-0">
          <h2 className="truncate text-[15px] font-semibold text-ink" title={tip(title)}>
            {title}
          </h2>
          {sub && <div className="text-[13px] text-muted">{sub}</div>}
        </div>
        <div className="flex items-start gap-6">
          {stats.map((s, i) => (
            <div key={i} className="text-right">
              <div className="num font-semibold text-ink">{s.value}</div>
              <div className="text-[12px] text-muted">{s.label}</div>
            </div>
          ))}
          {action}
        </div>
      </header>
      <div>{children}</div>
    </section>
  );
}

export function CardGrid({ wide, children }: { wide?: boolean; children?: ReactNode }) {
  return (
    <div
      className={cx(
        "grid gap-4",
        wide ? "grid-cols-[repeat(auto-fill,minmax(320px,1fr))]" : "grid-cols-[repeat(auto-fill,minmax(240px,1fr))]",
      )}
    >
      {children}
    </div>
  );
}

export function CardItem({ wide, children, className }: { wide?: boolean; children?: ReactNode; className?: string }) {
  return <div className={cx("rounded-lg border border-border bg-surface p-4", wide && "md:col-span-2", className)}>{children}</div>;
}

export function NoticeStrip({ children, action }: { children: ReactNode; action?: ReactNode }) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 rounded-md bg-soft px-4 py-2.5 text-[13px] text-ink-2">
      <div>{children}</div>
      {action}
    </div>
  );
}

export function NotTrackingChips({ items }: { items: ReadonlyArray<{ key: string; label: string; onAdd: () => void }> }) {
  if (items.length === 0) return null;
  return (
    <div className="flex flex-wrap items-center gap-2 text-[13px]">
      <span className="text-muted">Not tracking yet:</span>
      {items.map((i) => (
        <button
          key={i.key}
          type="button"
          onClick={i.onAdd}
          className="rounded-md border border-dashed border-control px-2 py-0.5 text-ink-2 hover:border-primary hover:text-primary"
        >
          + {i.label}
        </button>
      ))}
    </div>
  );
}

export function OptionPicker<K extends string>({
  options,
  onPick,
}: {
  options: ReadonlyArray<{ key: K; label: ReactNode; short?: ReactNode; note?: ReactNode }>;
  onPick: (key: K) => void;
}) {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-3">
      {options.map((o) => (
        <button
          key={o.key}
          type="button"
          onClick={() => onPick(o.key)}
          className="rounded-lg border border-border bg-surface p-3.5 text-left transition-colors hover:border-primary hover:bg-soft"
        >
          <div className="font-semibold text-ink">{o.label}</div>
          {(o.short || o.note) && (
            <div className="mt-0.5 text-[13px] text-muted">
              {o.short}
              {o.note && <> · {o.note}</>}
            </div>
          )}
        </button>
      ))}
    </div>
  );
}
