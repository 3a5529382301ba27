import { useState } from "react";
import type { YearRowWithDebt } from "@/engines/growth";
import { inrChange, inrShort, pct } from "@/engines/money";
import { Card } from "@/ui";
import { Signed } from "@/pages/cashflow/Signed";
import { count } from "@/engines/plural";

export interface GrowthTotals {
  saved: number;
  growth: number;
  netIn: number;
  borrowed: number;
  repaid: number;
  /** Corrections: typed balances against worked-out ones, neither saved nor earned. */
  corrected: number;
}

/** Net worth today, how far it rose since the first year, and how much of that was saved versus earned. */
export function GrowthSummary({
  first,
  last,
  totals,
  hasLoans,
  since,
  xirr,
  estimated,
  partial,
}: {
  first: YearRowWithDebt;
  last: YearRowWithDebt;
  totals: GrowthTotals;
  hasLoans: boolean;
  since: string;
  xirr: number | null;
  /** The assets whose past values are estimated, by label. */
  estimated: ReadonlyArray<string>;
  /** Some classes are left out of the assets. */
  partial: boolean;
}) {
  const [showEstimated, setShowEstimated] = useState(false);
  const corrected = Math.abs(totals.corrected) >= 0.5;
  const rise = last.nwEnd - first.nwStart;
  const split = rise > 0 && totals.saved >= 0 && totals.growth >= 0;
  const share = (v: number) => (split ? ` · ${pct(v / rise, 0)}` : "");
  return (
    <Card pad>
      <div className="grid gap-6 md:grid-cols-[1fr_1.4fr]">
        <div>
          <div className="text-[13px] text-muted">{partial ? "Net worth counted" : "Net worth today"}</div>
          <div className="num text-3xl font-semibold">{inrShort(last.nwEnd)}</div>
          <div className="text-[13px]">
            <Signed value={rise} /> <span className="text-muted">since {since}</span>
          </div>
          {hasLoans && (
            <div className="mt-2 text-[13px] text-muted">
              Assets {inrShort(last.end)} · Loans still owed − {inrShort(last.owedEnd)}
            </div>
          )}
        </div>
        <div>
          <div className="text-[13px] font-medium text-ink">
            Where the {inrShort(Math.abs(rise))} {rise < 0 ? "fall" : "rise"} came from
          </div>
          {split && (
            <div
              role="img"
              aria-label={`Saved ${pct(totals.saved / rise, 0)}, earned ${pct(totals.growth / rise, 0)}`}
              className="my-2 flex h-2.5 overflow-hidden rounded-full bg-sunken"
            >
              <span style={{ width: `${(totals.saved / rise) * 100}%`, background: "var(--s5)" }} />
              <span style={{ width: `${(totals.growth / rise) * 100}%`, background: "var(--primary)" }} />
            </div>
          )}
          <div className="mt-2 grid gap-3 sm:grid-cols-2">
            <div>
              <div className="text-[12px] text-muted">You saved{share(totals.saved)}</div>
              <div className="num text-lg font-semibold">{inrShort(totals.saved)}</div>
              <p className="text-[12px] text-muted">
                {hasLoans
                  ? `${inrShort(totals.netIn - totals.borrowed)} of your own money put into assets, plus ${inrShort(totals.repaid)} of loans paid off. Money you borrowed isn't counted: you still owe it.`
                  : "Money you put into assets, net of what you took out."}
              </p>
            </div>
            <div>
              <div className="text-[12px] text-muted">Your money earned{share(totals.growth)}</div>
              <div className="num text-lg font-semibold">
                <Signed value={totals.growth} />
              </div>
              {xirr !== null && <p className="text-[12px] text-muted">{pct(xirr)} a year, on the dates you actually put money in (XIRR).</p>}
            </div>
          </div>
        </div>
      </div>
      {(hasLoans || estimated.length > 0 || corrected) && (
        <div className="mt-4 flex flex-wrap items-center gap-3 border-t border-line pt-3 text-[12px] text-muted">
          {corrected && (
            <span>
              Balances corrected: {inrChange(totals.corrected)} (a balance you typed replaced the worked-out one; neither saved nor earned)
            </span>
          )}
          {hasLoans && (
            <span>
              Borrowed since {since}: {inrShort(totals.borrowed)} · repaid {inrShort(totals.repaid)}
            </span>
          )}
          {estimated.length > 0 && (
            <button type="button" aria-expanded={showEstimated} className="text-warning hover:underline" onClick={() => setShowEstimated(!showEstimated)}>
              ⚠ {count(estimated.length, "value is an estimate", "values are estimates")} {showEstimated ? "⌃" : "›"}
            </button>
          )}
          {showEstimated && <p className="w-full">Past values rebuilt from the balances and dates you entered: {estimated.join(", ")}.</p>}
        </div>
      )}
    </Card>
  );
}
