import type { DriveFile } from "@/bridge";
import { fmtDateTime } from "@/engines/dates";
import { sizeText } from "@/engines/fileSize";
import { Badge, Button } from "./controls";

/** Drive gives a size as decimal text; none, or text that is not a number, is no size. */
const sizeOf = (size: string | null) => sizeText(size === null || size === "" ? null : Number(size));

/** The backups in the connected drive, newest first, each with a Restore button. */
export function DriveBackupsTable({
  files,
  onRestore,
  busy,
}: {
  files: ReadonlyArray<DriveFile>;
  onRestore: (file: DriveFile) => void;
  busy?: string | null;
}) {
  if (files.length === 0) return <p className="py-4 text-center text-muted">No backups in this Google Drive yet.</p>;
  return (
    <table className="ledger">
      <thead>
        <tr>
          <th>Made</th>
          <th>Computer</th>
          <th className="r">Size</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {files.map((f, i) => (
          <tr key={f.id}>
            <td>
              <span className="num">{f.createdTime ? fmtDateTime(f.createdTime) : f.name}</span>
              {i === 0 && (
                <Badge className="ml-2" tone="soft">
                  newest
                </Badge>
              )}
            </td>
            <td>{f.computer || "—"}</td>
            <td className="r">{sizeOf(f.size)}</td>
            <td className="r">
              <Button size="sm" variant="ghost" loading={busy === f.id} onClick={() => onRestore(f)}>
                Restore
              </Button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
