/** "What we own, at a glance": net worth, cover, the mix of assets and each member's balance. */
import { memberBalances } from "@/engines/familyReport";
import { inr, inrShort, pct } from "@/engines/money";
import type { PortfolioModel } from "@/engines/portfolio";
import { CATEGORY_COLORS } from "@/ui";
import { ReportTable } from "./ReportTable";

export function ReportSummary({
  p,
  members,
  pageBreak,
}: {
  p: PortfolioModel;
  members: ReadonlyArray<{ id: number; name: string }>;
  pageBreak: boolean;
}) {
  const { netWorth, liabilities, lifeCover, healthCover } = p.totals;
  const accounts = p.positions.filter((x) => !x.closed).length + p.manual.length;
  const balances = memberBalances(p, members);
  const stats = [
    ...(lifeCover > 0 ? [["Life cover", inrShort(lifeCover)]] : []),
    ...(healthCover > 0 ? [["Health cover", inrShort(healthCover)]] : []),
    ["Accounts listed", String(accounts)],
  ];
  return (
    <section className={pageBreak ? "page-break" : undefined}>
      <h2>What we own, at a glance</h2>
      <div className="keep flex items-start justify-between gap-8">
        <div>
          <div className="text-[9pt] text-[var(--muted)]">Net worth</div>
          <div className="num text-[22pt] leading-tight font-semibold">{inr(netWorth)}</div>
          <div className="text-[9.5pt] text-[var(--ink-2)]">
            {inrShort(netWorth + liabilities)} in assets
            {liabilities > 0 && `, less ${inrShort(liabilities)} of loans`}.
          </div>
        </div>
        <dl className="grid grid-cols-[auto_auto] gap-x-6 gap-y-0.5 text-[9.5pt]">
          {stats.map(([label, value]) => (
            <div key={label} className="contents">
              <dt className="text-[var(--muted)]">{label}</dt>
              <dd className="num text-right font-semibold">{value}</dd>
            </div>
          ))}
        </dl>
      </div>
      {p.allocation.length > 0 && (
        <div className="keep mt-4">
          <div className="flex h-2.5 gap-[2px] overflow-hidden rounded-sm">
            {p.allocation.map((a) => (
              <span key={a.key} style={{ width: `${a.pct * 100}%`, background: CATEGORY_COLORS[a.key] }} />
            ))}
          </div>
          <ul className="mt-2 flex flex-wrap gap-x-5 gap-y-1 text-[9pt]">
            {p.allocation.map((a) => (
              <li key={a.key} className="inline-flex items-center gap-1.5">
                <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: CATEGORY_COLORS[a.key] }} />
                {a.label} <b className="num">{pct(a.pct, 0)}</b> <span className="num text-[var(--muted)]">{inrShort(a.value)}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {balances.length > 1 && (
        <div className="mt-4">
          <ReportTable
            rows={balances}
            rowKey={(b) => String(b.id)}
            columns={[
              { head: "Family member", cell: (b) => b.name },
              { head: "Owns", cell: (b) => inr(b.owns) },
              { head: "Owes", cell: (b) => (b.owes > 0 ? inr(b.owes) : "—") },
              { head: "Net", cell: (b) => inr(b.owns - b.owes) },
            ]}
          />
        </div>
      )}
    </section>
  );
}
