import type { MonthRow } from "@/engines/growth";
import { inrChange, inrShort } from "@/engines/money";
import { Badge, cx } from "@/ui";
import { monthShort } from "./monthText";
import { SplitBar } from "./SplitBar";
import { Signed } from "./Signed";

const dashUnder = (v: number) => (Math.abs(v) < 0.5 ? "—" : v < 0 ? `−${inrShort(-v)}` : inrShort(v));

/** The year's months as cards; picking one shows it in the block above. */
export function MonthCards({ rows, label, selected, onSelect }: { rows: ReadonlyArray<MonthRow>; label: string; selected: string; onSelect: (key: string) => void }) {
  const first = rows[0];
  const last = rows[rows.length - 1];
  const total = (k: "change" | "earned" | "fromIncome" | "notFromIncome" | "corrected") => rows.reduce((s, r) => s + r[k], 0);
  const corrected = total("corrected");
  return (
    <section className="border-t border-line px-5 py-4">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h3 className="text-[15px] font-semibold text-ink">The months · {label}</h3>
          <div className="text-[13px] text-muted">Pick a month to show it in the block above</div>
        </div>
        <Badge>
          {label}
          {last.partial ? " to date" : ""}: {inrShort(first.nwStart)} → {inrShort(last.nwEnd)} · {inrChange(total("change"))}
        </Badge>
      </div>
      <p className="mt-2 text-[13px] text-muted">
        Earned {inrChange(total("earned"))} · From income {inrShort(total("fromIncome"))} · Not from income {dashUnder(total("notFromIncome"))}
        {Math.abs(corrected) >= 0.5 && ` · Corrected ${inrChange(corrected)}`}
      </p>
      <div className="mt-3 grid grid-cols-[repeat(auto-fill,minmax(170px,1fr))] gap-3">
        {rows.map((r) => (
          <button
            key={r.key}
            type="button"
            aria-pressed={r.key === selected}
            onClick={() => onSelect(r.key)}
            className={cx("rounded-md border p-3 text-left transition-colors hover:bg-soft", r.key === selected ? "border-primary" : "border-border")}
          >
            <div className="flex items-center justify-between text-[12px] text-muted">
              <span>{r.partial ? `${monthShort(r.key)} · so far` : `${monthShort(r.key)} ${r.key.slice(0, 4)}`}</span>
              {r.key === selected && <span>shown above</span>}
            </div>
            <div className="num text-[15px] font-semibold">
              <Signed value={r.change} />
            </div>
            <div className="num text-[12px] text-muted">
              {inrShort(r.nwStart)} → {inrShort(r.nwEnd)}
            </div>
            <dl className="mt-1 grid grid-cols-[1fr_auto] gap-x-2 text-[12px]">
              <dt className="text-muted">Earned</dt>
              <dd className="num">{inrChange(r.earned)}</dd>
              <dt className="text-muted">From income</dt>
              <dd className="num">{dashUnder(r.fromIncome)}</dd>
              <dt className="text-muted">Not from income</dt>
              <dd className="num">{dashUnder(r.notFromIncome)}</dd>
              {Math.abs(r.corrected) >= 0.5 && (
                <>
                  <dt className="text-muted">Corrected</dt>
                  <dd className="num">{inrChange(r.corrected)}</dd>
                </>
              )}
            </dl>
            <SplitBar className="mt-2" earned={r.earned} fromIncome={r.fromIncome} notFromIncome={r.notFromIncome} />
          </button>
        ))}
      </div>
    </section>
  );
}
