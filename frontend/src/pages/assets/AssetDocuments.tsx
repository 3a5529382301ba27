/** The encrypted documents kept with one asset (a property or a loan), and adding one. */
import { useQuery } from "@tanstack/react-query";
import { FileText, Plus } from "lucide-react";
import { listAssetDocuments } from "@/data/propertyLinks";
import type { DocumentRow } from "@/data/records";
import { fmtDate } from "@/engines/dates";
import { useDocumentActions, useDocumentFlow } from "@/pages/documents";
import { Badge, Button, Loading, SectionCard } from "@/ui";

export function AssetDocuments({
  assetId,
  memberId,
  sub,
  empty,
  category,
  agreements = new Set<number>(),
}: {
  assetId: number;
  memberId: number | null;
  sub: string;
  empty: string;
  category: string;
  /** Documents that are a tenancy's agreement, badged as such. */
  agreements?: ReadonlySet<number>;
}) {
  const docs = useQuery({ queryKey: ["asset-docs", assetId], queryFn: () => listAssetDocuments(assetId) });
  const flow = useDocumentFlow();
  const actions = useDocumentActions();

  return (
    <SectionCard
      title="Documents"
      sub={sub}
      action={
        <Button
          size="sm"
          variant="outline"
          loading={flow.adding}
          onClick={() => flow.add({ category, member_id: memberId, asset_id: assetId })}
        >
          <Plus className="size-3.5" aria-hidden />
          Add document
        </Button>
      }
    >
      {docs.isPending ? (
        <Loading />
      ) : docs.isError ? (
        <p role="alert" className="px-5 py-4 text-[13px] text-loss">
          {String(docs.error)}
        </p>
      ) : docs.data.length === 0 ? (
        <p className="px-5 py-4 text-muted">{empty}</p>
      ) : (
        <ul className="divide-y divide-line">
          {docs.data.map((d: DocumentRow) => (
            <li key={d.id} className="flex items-center gap-3 px-5 py-2.5">
              <FileText className="size-4 shrink-0 text-muted" aria-hidden />
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-2 text-[14px] text-ink">
                  <span className="truncate">{d.title}</span>
                  {agreements.has(d.id) && <Badge>agreement</Badge>}
                </div>
                <div className="truncate text-[13px] text-muted">
                  {[d.file_name, d.created_at ? `added ${fmtDate(String(d.created_at).slice(0, 10))}` : null, d.expiry_date ? `ends ${fmtDate(d.expiry_date)}` : null]
                    .filter(Boolean)
                    .join(" · ")}
                </div>
              </div>
              <Button size="sm" variant="ghost" aria-label={`Open ${d.title}`} onClick={() => actions.open(d)}>
                Open
              </Button>
            </li>
          ))}
        </ul>
      )}
      {flow.form}
    </SectionCard>
  );
}
