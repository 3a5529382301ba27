/** The family's stored papers: what is there, what expires, what is missing, and the list. */
import { FileLock2, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { useMembers } from "@/state/AppContext";
import { useDocumentActions, useDocumentFlow, useDocuments } from "@/pages/documents";
import { fmtDate, todayIso } from "@/engines/dates";
import { DOCUMENT_CATEGORIES, expiringSoon, missingEssentials } from "@/engines/documents";
import { sizeText } from "@/engines/fileSize";
import { Button, Card, cx, EmptyState, Loading, SummaryBlock, failureText } from "@/ui";
import { DocumentsTable } from "./DocumentsTable";

const ALL = "All";

export function DocumentsTab() {
  const docs = useDocuments();
  const members = useMembers();
  const flow = useDocumentFlow();
  const actions = useDocumentActions();
  const [filter, setFilter] = useState<string>(ALL);

  const list = useMemo(() => docs.data ?? [], [docs.data]);
  const today = todayIso();
  const counts = useMemo(() => {
    const c = new Map<string, number>();
    for (const d of list) c.set(d.category, (c.get(d.category) ?? 0) + 1);
    return c;
  }, [list]);
  const expiring = expiringSoon(list, today);
  const missing = missingEssentials(list);
  const covered = new Set(list.filter((d) => d.member_id !== null).map((d) => d.member_id)).size;
  const totalBytes = list.reduce((s, d) => s + (d.size || 0), 0);
  const shown = filter === ALL ? list : list.filter((d) => d.category === filter);
  const addHere = () => void flow.add({ category: filter === ALL ? "Other" : filter });

  if (docs.isLoading) return <Loading />;
  if (docs.isError)
    return (
      <Card pad>
        <EmptyState title="Documents could not be loaded" action={<Button onClick={() => void docs.refetch()}>Try again</Button>}>
          {failureText(docs.error)}
        </EmptyState>
      </Card>
    );

  return (
    <>
      <SummaryBlock
        kpis={[
          { label: "Documents", value: String(list.length), sub: totalBytes > 0 ? `${sizeText(totalBytes)}, encrypted on this device` : "nothing stored yet" },
          {
            label: "Expiring in 90 days",
            value: String(expiring.length),
            sub: expiring.length ? `${expiring[0].title} · ${fmtDate(expiring[0].expiry_date)}` : "nothing expiring",
          },
          { label: "Members covered", value: `${covered} of ${members.data?.length ?? 0}`, sub: "have at least one document" },
          {
            label: "Essentials missing",
            value: String(missing.length),
            sub: missing.length ? missing.join(", ") : "ID, insurance, property, will",
          },
        ]}
        alloc={DOCUMENT_CATEGORIES.map((c) => ({ key: c, label: c, value: counts.get(c) ?? 0 }))}
        onJump={setFilter}
      />
      <div className="grid gap-6 md:grid-cols-[200px_minmax(0,1fr)]">
        <nav aria-label="Categories" className="flex flex-col gap-0.5">
          {[ALL, ...DOCUMENT_CATEGORIES].map((c) => {
            const n = c === ALL ? list.length : counts.get(c);
            return (
              <button
                key={c}
                type="button"
                aria-pressed={filter === c}
                onClick={() => setFilter(c)}
                className={cx(
                  "flex items-center justify-between rounded-md px-3 py-1.5 text-left text-[13px]",
                  filter === c ? "bg-soft font-semibold text-primary" : "text-ink-2 hover:bg-soft",
                )}
              >
                <span>{c}</span>
                <span className="num text-muted">{n || ""}</span>
              </button>
            );
          })}
        </nav>
        <Card
          className="self-start"
          title={filter}
          right={
            <Button size="sm" loading={flow.adding} onClick={addHere}>
              <Plus className="size-3.5" aria-hidden /> Add document
            </Button>
          }
        >
          {shown.length === 0 ? (
            <EmptyState
              icon={<FileLock2 className="size-8" aria-hidden />}
              title="Nothing stored here yet"
              action={
                <Button variant="primary" disabled={flow.adding} onClick={addHere}>
                  Add document
                </Button>
              }
            >
              Policies, property papers, Aadhaar and PAN, passports, wills, ITRs. Anything the family would need to find in a
              hurry.
            </EmptyState>
          ) : (
            <DocumentsTable docs={shown} members={members.data ?? []} today={today} actions={actions} onEdit={flow.edit} />
          )}
        </Card>
      </div>
      {flow.form}
    </>
  );
}
