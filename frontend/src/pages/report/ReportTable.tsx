/** One table of the report; columns say how they align, wrap and set their figures. */
import type { ReactNode } from "react";

const NO_WRAP = new Set([
  "Held by", "Nominee", "Insured", "Borrower", "Matures", "Ends", "Expires", "For", "Kind",
  "Value", "Cover", "Premium", "EMI", "Outstanding", "Owns", "Owes", "Net",
]);
const RIGHT = new Set(["Cover", "EMI"]);

export interface ReportColumn<T> {
  head: string;
  cell: (row: T) => ReactNode;
}

export function ReportTable<T>({ columns, rows, rowKey }: { columns: ReadonlyArray<ReportColumn<T>>; rows: ReadonlyArray<T>; rowKey: (row: T) => string }) {
  const cls = (head: string, i: number) =>
    [
      (i === columns.length - 1 || RIGHT.has(head)) && "r",
      NO_WRAP.has(head) && "nw",
      head.endsWith("no.") && "mono",
    ]
      .filter(Boolean)
      .join(" ") || undefined;
  return (
    <table>
      <thead>
        <tr>
          {columns.map((c, i) => (
            <th key={c.head} className={cls(c.head, i)}>
              {c.head}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={rowKey(r)}>
            {columns.map((c, i) => (
              <td key={c.head} className={cls(c.head, i)}>
                {c.cell(r)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
