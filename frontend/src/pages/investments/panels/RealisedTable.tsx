/** Every past sale, newest year first: what tax counts as cost, the sale value, the gain and its head and rate. */
import { fmtDate } from "@/engines/dates";
import type { GainRow } from "@/engines/gains";
import { fmtNum, fmtUnits } from "@/engines/money";
import { ExpandAllToggle, useYearFolding, YearGroupRows, type YearGroup } from "@/pages/shared/yearFolding";
import { Badge, SignedValue } from "@/ui";
import { signedNum } from "@/engines/signs";
import { adjusted, headTitle, rateText, SHORT_HEAD } from "./gainText";
import { BuyDate } from "./OpenLotsTable";

const ALL_OPEN_UP_TO = 12;
const NARROW = "hidden md:table-cell";
const CELL = "px-3 py-2 text-right num";

export function RealisedTable({ rows, slabRate }: { rows: ReadonlyArray<GainRow>; slabRate: number }) {
  const years = [...new Set(rows.map((r) => r.fy))].sort((a, b) => b - a);
  const groups: YearGroup<GainRow>[] = years.map((fy) => ({
    fy,
    rows: rows.filter((r) => r.fy === fy).sort((a, b) => (a.sellDate < b.sellDate ? 1 : a.sellDate > b.sellDate ? -1 : 0)),
  }));
  const folding = useYearFolding(years, rows.length <= ALL_OPEN_UP_TO);
  if (!rows.length) return <p className="px-5 py-6 text-muted">No sales yet.</p>;

  const row = (r: GainRow, i: number) => (
    <tr key={`${r.sellDate}-${r.buyDate}-${i}`} className="border-t border-line">
      <td className="px-3 py-2 whitespace-nowrap">{fmtDate(r.sellDate)}</td>
      <td className={`px-3 py-2 whitespace-nowrap ${NARROW}`}>
        <BuyDate row={r} />
      </td>
      <td className={CELL}>{fmtUnits(r.units)}</td>
      <td className={CELL}>
        <span className="inline-flex items-center justify-end gap-1.5">
          {fmtNum(r.adjCost)}
          {r.grandfathered && <span title="Grandfathered: 31 Jan 2018 value"><Badge>2018 FMV</Badge></span>}
          {r.indexed && adjusted(r) && <span title="Indexed cost"><Badge>indexed</Badge></span>}
        </span>
      </td>
      <td className={CELL}>{fmtNum(r.proceeds)}</td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={r.gain}>{signedNum(r.gain)}</SignedValue>
      </td>
      <td className="px-3 py-2 whitespace-nowrap">
        <span title={headTitle(r.head)}>
          <Badge tone={r.term === "long" ? "soft" : "outline"}>{SHORT_HEAD[r.head]}</Badge>
        </span>{" "}
        <span className="text-muted">{rateText(r, slabRate)}</span>
      </td>
    </tr>
  );

  return (
    <div className="flex flex-col gap-2">
      {years.length > 1 && rows.length > ALL_OPEN_UP_TO && (
        <div className="px-3">
          <ExpandAllToggle all={folding.all} setAll={folding.setAll} years={years.length} />
        </div>
      )}
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead>
            <tr className="text-left text-[12px] text-muted">
              <th className="px-3 py-2 font-medium">Sold</th>
              <th className={`px-3 py-2 font-medium ${NARROW}`}>Bought</th>
              <th className="px-3 py-2 text-right font-medium">Units</th>
              <th className="px-3 py-2 text-right font-medium">Taxed on cost</th>
              <th className="px-3 py-2 text-right font-medium">Sale value</th>
              <th className="px-3 py-2 text-right font-medium">Gain</th>
              <th className="px-3 py-2 font-medium">Head</th>
            </tr>
          </thead>
          <tbody>
            <YearGroupRows
              groups={groups}
              isOpen={folding.isOpen}
              toggle={folding.toggle}
              noun={["sale", "sales"]}
              row={row}
              summary={(g) => {
                const sum = (f: (r: GainRow) => number) => g.rows.reduce((s, r) => s + f(r), 0);
                const gain = sum((r) => r.gain);
                return (
                  <>
                    <td className={NARROW} />
                    <td className={CELL}>{fmtUnits(sum((r) => r.units))}</td>
                    <td className={CELL}>{fmtNum(sum((r) => r.adjCost))}</td>
                    <td className={CELL}>{fmtNum(sum((r) => r.proceeds))}</td>
                    <td className="px-3 py-2 text-right">
                      <SignedValue value={gain}>{signedNum(gain)}</SignedValue>
                    </td>
                    <td />
                  </>
                );
              }}
            />
          </tbody>
        </table>
      </div>
    </div>
  );
}
