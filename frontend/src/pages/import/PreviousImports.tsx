/** The last imports, newest first. */
import type { ImportLogRow } from "@/data/importsCas";
import { EM_DASH, fmtDate } from "@/engines/dates";
import { Card } from "@/ui";
import { TABLE, TD, TH, TableBox } from "./parts";

function newRows(stats: string | null): string {
  try {
    const n = (JSON.parse(stats ?? "") as { inserted?: unknown }).inserted;
    return typeof n === "number" ? String(n) : EM_DASH;
  } catch {
    return EM_DASH;
  }
}

export function PreviousImports({ rows }: { rows: readonly ImportLogRow[] }) {
  if (!rows.length) return null;
  return (
    <Card title="Previous imports" pad>
      <TableBox>
        <table className={TABLE}>
          <thead>
            <tr>
              <th className={TH}>When</th>
              <th className={TH}>File</th>
              <th className={TH}>Investor</th>
              <th className={`${TH} text-right`}>New transactions</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.id}>
                <td className={TD}>{fmtDate(r.imported_at.slice(0, 10))}</td>
                <td className={`${TD} max-w-[320px] truncate`}>{r.file_name ?? EM_DASH}</td>
                <td className={TD}>{r.investor ?? EM_DASH}</td>
                <td className={`${TD} num text-right`}>{newRows(r.stats)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </TableBox>
    </Card>
  );
}
