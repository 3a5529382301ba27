import type { YearRowWithDebt } from "@/engines/growth";
import { inrShort } from "@/engines/money";
import { Card } from "@/ui";
import { Signed } from "@/pages/cashflow/Signed";

/** Each year with loans: what was owed, borrowed and repaid, beside the change in net worth. */
export function LoansTable({ rows }: { rows: ReadonlyArray<YearRowWithDebt> }) {
  const withLoans = rows.filter((r) => r.owedStart || r.owedEnd || r.borrowed).reverse();
  return (
    <Card title="Loans and net worth" sub="Paying down a loan raises net worth just like saving does">
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead className="text-left text-[12px] text-muted">
            <tr>
              {["Year", "Owed at start", "Borrowed", "Repaid", "Owed at end", "Net worth change"].map((h, i) => (
                <th key={h} className={i ? "px-3 py-2 text-right font-medium" : "px-5 py-2 font-medium"}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {withLoans.map((r) => (
              <tr key={r.year}>
                <td className="px-5 py-2">{r.label}</td>
                <td className="num px-3 py-2 text-right">{inrShort(r.owedStart)}</td>
                <td className="num px-3 py-2 text-right">{r.borrowed > 0.5 ? inrShort(r.borrowed) : "—"}</td>
                <td className="num px-3 py-2 text-right">{inrShort(r.repaid)}</td>
                <td className="num px-3 py-2 text-right">{inrShort(r.owedEnd)}</td>
                <td className="num px-3 py-2 text-right">
                  <Signed value={r.nwEnd - r.nwStart} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Card>
  );
}
