/** The stored documents, each row opening its file, with its own actions. */
import type { MouseEvent } from "react";
import type { DocumentRow, MemberRow } from "@/data/records";
import { fmtDate } from "@/engines/dates";
import { isExpired } from "@/engines/documents";
import { sizeText } from "@/engines/fileSize";
import type { useDocumentActions } from "@/pages/documents";
import { Badge, Button } from "@/ui";

export function DocumentsTable({
  docs,
  members,
  today,
  actions,
  onEdit,
}: {
  docs: ReadonlyArray<DocumentRow>;
  members: ReadonlyArray<MemberRow>;
  today: string;
  actions: ReturnType<typeof useDocumentActions>;
  onEdit: (doc: DocumentRow) => void;
}) {
  const owner = (id: number | null) => members.find((m) => m.id === id)?.name ?? "Family";
  // A click on an action is that action only, never also "open the row".
  const only = (run: () => void) => (e: MouseEvent) => {
    e.stopPropagation();
    run();
  };
  return (
    <div className="overflow-x-auto pt-3">
      <table className="ledger">
        <thead>
          <tr>
            <th>Document</th>
            <th>Member</th>
            <th>Category</th>
            <th>Expires</th>
            <th className="r">Size</th>
            <th>
              <span className="sr-only">Actions</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {docs.map((d) => (
            <tr key={d.id} className="click" onClick={() => void actions.open(d)}>
              <td>
                <div className="font-medium text-ink">{d.title}</div>
                <div className="font-mono text-[12px] text-muted [overflow-wrap:anywhere]">{d.file_name}</div>
              </td>
              <td>{owner(d.member_id)}</td>
              <td>{d.category}</td>
              <td>
                {d.expiry_date ? (
                  <Badge tone={isExpired(d.expiry_date, today) ? "loss" : "outline"}>
                    {isExpired(d.expiry_date, today) ? `expired ${fmtDate(d.expiry_date)}` : fmtDate(d.expiry_date)}
                  </Badge>
                ) : (
                  "—"
                )}
              </td>
              <td className="r whitespace-nowrap">{sizeText(d.size)}</td>
              <td className="r">
                {/* In a narrow card the actions fold onto two lines rather than leave the row's view. */}
                <div className="flex flex-wrap justify-end">
                  <Button size="sm" variant="ghost" onClick={only(() => void actions.open(d))}>
                    Open
                  </Button>
                  <Button size="sm" variant="ghost" onClick={only(() => void actions.saveCopy(d))}>
                    Save a copy
                  </Button>
                  <Button size="sm" variant="ghost" onClick={only(() => onEdit(d))}>
                    Edit
                  </Button>
                  <Button size="sm" variant="ghost" onClick={only(() => void actions.remove(d))}>
                    Delete
                  </Button>
                </div>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
