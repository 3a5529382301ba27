import type { ReactNode } from "react";
import { Link } from "react-router";
import { useCapitalGains, memberYearGains, type MemberYearRow } from "@/data/capitalGains";
import { addDays, fmtDate, fyLabel, fyOf, todayIso } from "@/engines/dates";
import { shortDisplayName } from "@/engines/displayNames";
import { GAIN_HEAD_LABELS, GAIN_HEADS, ltcgExemption } from "@/engines/gains";
import { fmtNum, fmtUnits, inr, inrChange, pct } from "@/engines/money";
import { holdingPath } from "@/pages/shared/paths";
import { Badge, Card, Loading, SummaryBlock } from "@/ui";
import { Signed } from "@/pages/cashflow/Signed";
import { count } from "@/engines/plural";

const signedInr = (v: number) => <Signed value={v} format={inr} />;
const th = "px-3 py-2 text-right font-medium";

/** The year's sales of one member lot by lot, with the tax of each head. */
export function CapitalGainsTab({ memberId, memberName, fy }: { memberId: number; memberName: string; fy: number }) {
  const gains = useCapitalGains();
  if (gains.isLoading || !gains.data) return <Loading />;
  const data = gains.data;
  const today = todayIso();
  const current = fy === fyOf(today);
  const slab = data.slabs[memberId] ?? { rate: 0.3, assumed: true, basis: "default" as const };
  const { rows, year } = memberYearGains(data.positions, memberId, fy, slab.rate);
  const nameOf = new Map(data.positions.map((p) => [p.key, shortDisplayName(p.instrument.name)]));
  const h = year.heads;
  const exemptionLimit = ltcgExemption(fy);
  const sorted = [...rows].sort((a, b) => (a.sellDate < b.sellDate ? -1 : a.sellDate > b.sellDate ? 1 : 0));
  const fmvMissing = rows.some((r) => r.fmvMissing);
  const opening = rows.some((r) => r.unknownDate);
  const soon = addDays(today, 60);
  const turning = current
    ? data.positions
        .filter((p) => p.memberId === memberId)
        .flatMap((p) => p.open.map((r) => ({ ...r, key: p.key })))
        .filter((r) => !!r.longOn && r.longOn <= soon && r.gain > 0)
        .sort((a, b) => ((a.longOn ?? "") < (b.longOn ?? "") ? -1 : 1))
    : [];
  const link = (r: MemberYearRow) => (
    <Link to={holdingPath(r.key)} className="font-medium text-primary hover:underline">
      {nameOf.get(r.key) ?? r.key}
    </Link>
  );

  return (
    <div className="flex flex-col gap-5">
      <SummaryBlock
        kpis={[
          { label: "Equity short-term", value: signedInr(h.stcg_equity.gain), sub: `${inr(h.stcg_equity.tax)} tax` },
          {
            label: "Equity long-term",
            value: signedInr(h.ltcg_equity.gain),
            sub: exemptionLimit === 0 ? "exempt before Apr 2018" : `${inr(year.exemption.used)} of ${inr(year.exemption.limit)} exemption used`,
          },
          { label: "At slab & other", value: signedInr(h.slab.gain + h.ltcg_other.gain + h.vda.gain), sub: slab.assumed ? `slab ${pct(slab.rate, 0)} (assumed)` : undefined },
          { label: "Estimated tax", value: inr(year.total), sub: "incl. 4% cess, not surcharge" },
        ]}
      />
      {current && year.exemption.left > 0 && (
        <p className="rounded-md bg-soft px-4 py-2.5 text-[13px] text-ink-2">
          {memberName} can still take <b className="text-ink">{inr(year.exemption.left)}</b> of long-term equity gains tax-free before 31 March. Selling and buying back
          long-term units resets their cost higher (harvesting).
        </p>
      )}
      <Card title={`Sold in ${fyLabel(fy)}`} sub={rows.length ? `${count(rows.length, "lot")} · oldest units sold first` : "No sales"}>
        {rows.length === 0 ? (
          <p className="px-5 py-4 text-muted">Nothing sold in {fyLabel(fy)}.</p>
        ) : (
          <div className="overflow-x-auto">
            <table className="w-full text-[13px]">
              <thead className="text-left text-[12px] text-muted">
                <tr>
                  <th className="px-5 py-2 font-medium">Holding</th>
                  {["Sold", "Bought", "Units", "Taxed on cost", "Sale value", "Gain"].map((x) => (
                    <th key={x} className={th}>
                      {x}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody className="divide-y divide-line">
                {GAIN_HEADS.filter((head) => sorted.some((r) => r.head === head)).map((head) => (
                  <HeadRows key={head} label={GAIN_HEAD_LABELS[head]} facts={h[head]} rows={sorted.filter((r) => r.head === head)} link={link} />
                ))}
                <tr className="font-semibold">
                  <td className="px-5 py-2" colSpan={6}>
                    Estimated tax
                  </td>
                  <td className="num px-3 py-2 text-right">{fmtNum(year.total)}</td>
                </tr>
              </tbody>
            </table>
          </div>
        )}
        <p className="px-5 py-3 text-[12px] text-muted">
          Losses are set off within each head first; short-term losses then reduce any gain, long-term losses only long-term gains. Crypto losses can&apos;t be set off.
          Losses carried forward from earlier years aren&apos;t included.
          {fmvMissing && " Some pre-2018 equity lots have no 31 Jan 2018 value yet; add it on the holding's page so the grandfathered cost is used."}
          {opening && " * Opening balance from a statement: the real buy date may be earlier."}
        </p>
      </Card>
      {current && (
        <Card title="Turning long-term in the next 60 days" sub="Waiting until then moves the gain to the lower long-term rate">
          {turning.length === 0 ? (
            <p className="px-5 py-4 text-muted">No lots with a gain turn long-term in the next 60 days.</p>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full text-[13px]">
                <thead className="text-left text-[12px] text-muted">
                  <tr>
                    <th className="px-5 py-2 font-medium">Holding</th>
                    {["Bought", "Units", "Gain today", "Long-term from"].map((x) => (
                      <th key={x} className={th}>
                        {x}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody className="divide-y divide-line">
                  {turning.map((r, i) => (
                    <tr key={`${r.key}-${i}`}>
                      <td className="px-5 py-2">{link(r)}</td>
                      <td className="num px-3 py-2 text-right">{fmtDate(r.buyDate)}</td>
                      <td className="num px-3 py-2 text-right">{fmtUnits(r.units)}</td>
                      <td className="num px-3 py-2 text-right">{signedInr(r.gain)}</td>
                      <td className="num px-3 py-2 text-right">{fmtDate(r.longOn)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </Card>
      )}
    </div>
  );
}

function HeadRows({
  label,
  facts,
  rows,
  link,
}: {
  label: string;
  facts: { gain: number; taxable: number; tax: number };
  rows: ReadonlyArray<MemberYearRow>;
  link: (r: MemberYearRow) => ReactNode;
}) {
  return (
    <>
      <tr className="bg-sunken">
        <th scope="rowgroup" colSpan={7} className="px-5 py-1.5 text-left text-[12px] font-semibold text-ink-2">
          {label} <span className="font-normal text-muted">net {inrChange(facts.gain, true)} · taxable {inr(facts.taxable)} · tax {inr(facts.tax)}</span>
        </th>
      </tr>
      {rows.map((r, i) => (
        <tr key={`${r.key}-${r.sellDate}-${i}`}>
          <td className="px-5 py-2">{link(r)}</td>
          <td className="num px-3 py-2 text-right">{fmtDate(r.sellDate)}</td>
          <td className="num px-3 py-2 text-right">
            {fmtDate(r.buyDate)}
            {r.unknownDate ? " *" : ""}
          </td>
          <td className="num px-3 py-2 text-right">{fmtUnits(r.units)}</td>
          <td className="num px-3 py-2 text-right">
            {fmtNum(r.adjCost)}
            {r.grandfathered && <Badge className="ml-1">2018 FMV</Badge>}
            {r.indexed && <Badge className="ml-1">indexed</Badge>}
            {r.fmvMissing && (
              <Badge tone="warning" className="ml-1">
                FMV?
              </Badge>
            )}
          </td>
          <td className="num px-3 py-2 text-right">{fmtNum(r.proceeds)}</td>
          <td className="num px-3 py-2 text-right">
            <Signed value={r.gain} format={inr} />
          </td>
        </tr>
      ))}
    </>
  );
}
