/** Net worth in large type, its recent change, and assets, liabilities and life cover. */
import { memo } from "react";
import { fmtDate } from "@/engines/dates";
import { inr, inrShort, pct, pctYear } from "@/engines/money";
import type { PortfolioModel } from "@/engines/portfolio";
import type { NetWorthFigures } from "./modelFigures";
import { Badge, KpiCell, SignedValue } from "@/ui";
import { count } from "@/engines/plural";

/** "₹85.0 L" as its number and its unit; no unit below a lakh. */
export function splitAmount(value: number): { figure: string; unit: string } {
  const text = inrShort(value);
  const m = text.match(/^(.*) (L|Cr)$/);
  return m ? { figure: m[1], unit: m[2] } : { figure: text, unit: "" };
}

export function coverText(t: Pick<PortfolioModel["totals"], "lifePolicies" | "healthCover">): string {
  const health = t.healthCover > 0 ? inrShort(t.healthCover) : null;
  if (t.lifePolicies > 0) return `${count(t.lifePolicies, "policy", "policies")}${health ? ` · health ${health}` : ""}`;
  if (health) return `health ${health}`;
  return "None recorded";
}

export const NetWorthCard = memo(function NetWorthCard({ figures }: { figures: NetWorthFigures }) {
  const { totals: t, change, holdings } = figures;
  const { figure, unit } = splitAmount(t.netWorth);
  return (
    <section className="rounded-lg border border-border bg-surface p-5" data-testid="net-worth">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="label-caps">Net worth</h2>
        {change && (
          <span title={`Compared with ${fmtDate(change.since)}`}>
            <Badge tone={change.delta >= 0 ? "soft" : "loss"}>
              {change.delta >= 0 ? "▲" : "▼"} {inrShort(Math.abs(change.delta))} in the last {change.days} days
            </Badge>
          </span>
        )}
      </div>
      <div className="num mt-1 flex items-baseline gap-2 text-ink" title={inr(t.netWorth)} data-testid="net-worth-figure">
        <span className="text-[52px] leading-none font-semibold tracking-tight">{figure}</span>
        {unit && <span className="text-2xl font-medium text-muted">{unit}</span>}
      </div>
      <div className="mt-3 flex flex-wrap gap-x-5 gap-y-1 text-[13px] text-ink-2">
        <span>
          XIRR <SignedValue value={t.xirr}>{pctYear(t.xirr)}</SignedValue> <span className="text-faint">on market investments</span>
        </span>
        <span>
          Invested <b className="num font-semibold">{inrShort(t.invested)}</b>
        </span>
        {t.dayChange !== 0 && (
          <span>
            Today <SignedValue value={t.dayChange}>{inrShort(Math.abs(t.dayChange))}</SignedValue>
          </span>
        )}
      </div>
      <div className="mt-5 grid grid-cols-3 gap-4 border-t border-line pt-4">
        <KpiCell label="Assets" value={inrShort(t.assets)} sub={count(holdings, "holding")} />
        <KpiCell
          label="Liabilities"
          value={inrShort(t.liabilities)}
          sub={t.liabilities > 0 && t.assets > 0 ? `${pct(t.liabilities / t.assets, 0)} of assets` : "No loans recorded"}
        />
        <KpiCell label="Life cover" value={inrShort(t.lifeCover)} sub={coverText(t)} />
      </div>
    </section>
  );
});
