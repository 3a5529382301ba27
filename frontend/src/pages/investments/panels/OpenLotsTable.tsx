/** The lots held, each as if sold today: cost, what tax counts as cost, value, gain and term. */
import { fmtDate, fyOf } from "@/engines/dates";
import type { GainRow } from "@/engines/gains";
import { fmtNum, fmtUnits } from "@/engines/money";
import { ExpandAllToggle, groupByFy, useYearFolding, YearGroupRows } from "@/pages/shared/yearFolding";
import { Badge, NoticeStrip, SignedValue } from "@/ui";
import { signedNum } from "@/engines/signs";
import { adjusted, termsSummary, termText } from "./gainText";
import { count } from "@/engines/plural";

const FOLD_OVER = 12;
const NARROW = "hidden md:table-cell";
const CELL = "px-3 py-2 text-right num";

function TaxedOn({ row }: { row: GainRow }) {
  if (!adjusted(row)) return row.fmvMissing ? <span className="text-loss">FMV needed</span> : <span className="text-muted">same</span>;
  return (
    <span className="inline-flex items-center justify-end gap-1.5">
      {fmtNum(row.adjCost)}
      {row.grandfathered && <span title="Grandfathered: 31 Jan 2018 value"><Badge>2018 FMV</Badge></span>}
      {row.indexed && <span title="Indexed cost"><Badge>indexed</Badge></span>}
    </span>
  );
}

export function BuyDate({ row }: { row: Pick<GainRow, "buyDate" | "unknownDate"> }) {
  return (
    <>
      {fmtDate(row.buyDate)}
      {row.unknownDate && <span title="Opening balance from a statement; the real buy date may be earlier"> *</span>}
    </>
  );
}

export function OpenLotsTable({ lots }: { lots: ReadonlyArray<GainRow> }) {
  const showTaxed = lots.some((r) => adjusted(r) || r.fmvMissing);
  const groups = groupByFy(lots, (r) => r.buyDate);
  const folded = lots.length > FOLD_OVER && groups.length > 1;
  const folding = useYearFolding(groups.map((g) => g.fy), !folded);

  const row = (r: GainRow, i: number) => (
    <tr key={`${r.buyDate}-${r.folio}-${i}`} className="border-t border-line">
      <td className="px-3 py-2 whitespace-nowrap">
        <BuyDate row={r} />
      </td>
      <td className={CELL}>{fmtUnits(r.units)}</td>
      <td className={CELL}>{fmtNum(r.cost)}</td>
      {showTaxed && (
        <td className={`${CELL} ${NARROW}`}>
          <TaxedOn row={r} />
        </td>
      )}
      <td className={CELL}>{fmtNum(r.proceeds)}</td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={r.gain}>{signedNum(r.gain)}</SignedValue>
      </td>
      <td className="px-3 py-2 whitespace-nowrap">
        {termText(r)}
        {r.longOn && (
          <span className="text-muted" title="Turns long-term on this date">
            {" "}
            from {fmtDate(r.longOn)}
          </span>
        )}
      </td>
    </tr>
  );

  const table = (
    <div className="overflow-x-auto">
      <table className="w-full text-[13px]">
        <thead>
          <tr className="text-left text-[12px] text-muted">
            <th className="px-3 py-2 font-medium">Bought</th>
            <th className="px-3 py-2 text-right font-medium">Units</th>
            <th className="px-3 py-2 text-right font-medium">Cost</th>
            {showTaxed && <th className={`px-3 py-2 text-right font-medium ${NARROW}`}>Taxed on cost</th>}
            <th className="px-3 py-2 text-right font-medium">Value</th>
            <th className="px-3 py-2 text-right font-medium">Gain</th>
            <th className="px-3 py-2 font-medium">Term</th>
          </tr>
        </thead>
        <tbody>
          {folded ? (
            <YearGroupRows
              groups={groups}
              isOpen={folding.isOpen}
              toggle={folding.toggle}
              noun={["lot", "lots"]}
              row={row}
              summary={(g) => {
                const sum = (f: (r: GainRow) => number) => g.rows.reduce((s, r) => s + f(r), 0);
                const cost = sum((r) => r.cost);
                const adj = sum((r) => r.adjCost);
                const gain = sum((r) => r.gain);
                return (
                  <>
                    <td className={CELL}>{fmtUnits(sum((r) => r.units))}</td>
                    <td className={CELL}>{fmtNum(cost)}</td>
                    {showTaxed && <td className={`${CELL} ${NARROW}`}>{Math.round(adj) === Math.round(cost) ? "same" : fmtNum(adj)}</td>}
                    <td className={CELL}>{fmtNum(sum((r) => r.proceeds))}</td>
                    <td className="px-3 py-2 text-right">
                      <SignedValue value={gain}>{signedNum(gain)}</SignedValue>
                    </td>
                    <td className="px-3 py-2 text-muted">{termsSummary(g.rows)}</td>
                  </>
                );
              }}
            />
          ) : (
            lots.map(row)
          )}
        </tbody>
      </table>
    </div>
  );

  if (!folded) return table;
  const years = new Set(lots.map((r) => fyOf(r.buyDate))).size;
  return (
    <div className="flex flex-col gap-2">
      <NoticeStrip action={<ExpandAllToggle all={folding.all} setAll={folding.setAll} years={years} />}>
        {count(lots.length, "lot")} bought over {count(years, "year")}. Pick a year to see its lots.
      </NoticeStrip>
      {table}
    </div>
  );
}
