import type { ReactNode } from "react";
import { inrChange, inrShort } from "@/engines/money";
import { Badge, Card, SignedValue } from "@/ui";
import { biggestLumpSum, CORRECTED, CORRECTED_SUB, dayMonth, fromIncomeSub, monthHeadline, monthLong, shortLabel } from "./monthText";
import { SplitBar } from "./SplitBar";
import type { ChangeFigures } from "./cashFigures";
import { Signed } from "./Signed";

const signed = (v: number) => <Signed value={Math.abs(v) < 0.5 ? 0 : v} />;
const minusOr = (v: number) => (v < -0.5 ? `−${inrShort(-v)}` : inrShort(v));

function Line({ label, value, sub }: { label: string; value: ReactNode; sub?: ReactNode }) {
  return (
    <div className="flex items-baseline justify-between gap-3 py-1.5">
      <div>
        <div className="text-[13px] font-medium text-ink">{label}</div>
        {sub && <div className="text-[12px] text-muted">{sub}</div>}
      </div>
      <div className="num text-[15px] font-semibold">{value}</div>
    </div>
  );
}

/** Why net worth moved this month, beside last month's change. */
export function MonthChangeCard({ figures, onShowMonths }: { figures: ChangeFigures | null | undefined; onShowMonths?: () => void }) {
  if (!figures) return null;
  const { prev, cur, flow: f, mover } = figures;
  const lump = biggestLumpSum(f);
  const soFar = cur.partial ? " so far" : "";

  const incomeSub = fromIncomeSub(cur, f, figures.hasIncome, figures.incomeDue);
  let otherSub: string;
  if (cur.notFromIncome > 0.5 && lump) otherSub = `${shortLabel(lump.label)} · ${dayMonth(lump.date)}`;
  else if (cur.notFromIncome < -0.5) otherSub = "more taken out than put in";
  else otherSub = "bank balances, gifts, sales";

  return (
    <Card
      title="Why your wealth moved"
      sub={`Net worth change = investments earned + new money${Math.abs(cur.corrected) >= 0.5 ? " + balances corrected" : ""}`}
      right={<Badge>{monthHeadline(cur)}</Badge>}
      pad
    >
      <div className="grid gap-4 md:grid-cols-[1fr_1.6fr_1fr]">
        <div className="rounded-md bg-sunken p-3">
          <div className="text-[12px] text-muted">{dayMonth(cur.a)} net worth</div>
          <div className="num text-lg font-semibold">{inrShort(cur.nwStart)}</div>
          <div className="text-[12px] text-muted">where {monthLong(cur.key)} started</div>
        </div>
        <div className="divide-y divide-line">
          <Line
            label="Investments earned"
            value={signed(cur.earned)}
            sub={
              mover && (
                <>
                  biggest: {shortLabel(mover.label)} {signed(mover.growth)}
                </>
              )
            }
          />
          <Line label="From income" value={inrShort(cur.fromIncome)} sub={incomeSub} />
          <Line label="Not from income" value={minusOr(cur.notFromIncome)} sub={otherSub} />
          {Math.abs(cur.corrected) >= 0.5 && <Line label={CORRECTED} value={signed(cur.corrected)} sub={CORRECTED_SUB} />}
        </div>
        <div className="rounded-md bg-sunken p-3">
          <div className="text-[12px] text-muted">Today · {dayMonth(cur.b)}</div>
          <div className="num text-lg font-semibold">{inrShort(cur.nwEnd)}</div>
          <div className="text-[12px]">
            <SignedValue value={cur.change}>
              {inrShort(Math.abs(cur.change))}
              {soFar}
            </SignedValue>
          </div>
          <div className="mt-1 text-[12px] text-muted">
            {cur.borrowed > 0.5 ? `Borrowed ${inrShort(cur.borrowed)}: not counted.` : "Borrowed: none."} Loans never count as growth.
          </div>
        </div>
      </div>
      <div className="mt-4 border-t border-line pt-3">
        <div className="flex flex-wrap items-center gap-3">
          <span className="text-[13px] font-medium text-ink">{monthLong(prev.key)}</span>
          {signed(prev.change)}
          <SplitBar className="max-w-[220px] flex-1" earned={prev.earned} fromIncome={prev.fromIncome} notFromIncome={prev.notFromIncome} />
          {onShowMonths && (
            <button type="button" className="text-[13px] font-medium text-primary hover:underline" onClick={onShowMonths}>
              Month by month
            </button>
          )}
        </div>
        <p className="mt-1 text-[12px] text-muted">
          Investments earned {inrChange(prev.earned)} · From income {inrShort(prev.fromIncome)} · Not from income {minusOr(prev.notFromIncome)} · net worth{" "}
          {inrShort(prev.nwEnd)} at {dayMonth(prev.b)}
        </p>
      </div>
    </Card>
  );
}
