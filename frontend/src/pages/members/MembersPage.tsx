/** The family's members: each person's worth and gaps, and adding, editing and removing them. */
import { Plus, Users } from "lucide-react";
import { useMemo, useState } from "react";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { deleteMember, type MemberRow } from "@/data/records";
import { todayIso } from "@/engines/dates";
import { familyCounts, memberFigures } from "@/engines/members";
import { inrShort } from "@/engines/money";
import { Button, Card, CardGrid, EmptyState, Loading, PageHeader, SectionCard, SummaryBlock, useConfirm, useToast, failureText, failureToast } from "@/ui";
import { MemberCard } from "./MemberCard";
import { MemberForm } from "./MemberForm";
import { count } from "@/engines/plural";

export function MembersPage() {
  const members = useMembers();
  const portfolio = usePortfolio(null);
  const invalidateAll = useInvalidateAll();
  const confirm = useConfirm();
  const toast = useToast();
  // undefined: closed; null: adding; a row: editing it.
  const [editing, setEditing] = useState<MemberRow | null | undefined>(undefined);

  const list = useMemo(() => members.data ?? [], [members.data]);
  const model = portfolio.data?.p;
  const rows = useMemo(() => memberFigures(list, model, todayIso()), [list, model]);
  const counts = familyCounts(rows);

  const remove = async (m: MemberRow) => {
    const yes = await confirm({
      title: `Delete ${m.name}?`,
      body: "Their investments, assets and loans are deleted too. Documents stay in the vault, unassigned.",
      confirm: "Delete",
      danger: true,
    });
    if (!yes) return;
    try {
      await deleteMember(m.id);
      void invalidateAll();
      toast(`${m.name} deleted`);
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <div className="flex flex-col gap-6">
      <PageHeader
        title="Family members"
        actions={
          <Button variant="primary" onClick={() => setEditing(null)}>
            <Plus className="size-4" aria-hidden /> Add member
          </Button>
        }
      >
        Everyone whose money you track. Each holding belongs to one member or is joint; switch the sidebar view to see one
        person's ledger.
      </PageHeader>

      {members.isLoading ? (
        <Loading />
      ) : members.isError ? (
        <Card pad>
          <EmptyState title="Members could not be loaded" action={<Button onClick={() => void members.refetch()}>Try again</Button>}>
            {failureText(members.error)}
          </EmptyState>
        </Card>
      ) : list.length === 0 ? (
        <Card>
          <EmptyState icon={<Users className="size-8" aria-hidden />} title="No members yet" />
        </Card>
      ) : (
        <>
          <SummaryBlock
            kpis={[
              {
                label: "Family net worth",
                value: inrShort(model?.totals.netWorth ?? 0),
                sub: count(list.length, "member"),
              },
              { label: "Senior citizens", value: String(counts.seniors), sub: "higher tax and health limits" },
              { label: "Minors", value: String(counts.minors), sub: "accounts held by a guardian" },
              {
                label: "Non-residents",
                value: String(counts.nonResidents),
                sub: counts.nonResidents > 0 ? "NRE / NRO accounts apply" : "everyone is resident",
              },
            ]}
            alloc={rows.map((r) => ({
              key: String(r.member.id),
              label: r.member.name.trim().split(/\s+/)[0],
              value: Math.max(0, r.net),
              color: r.member.color ?? undefined,
            }))}
          />
          <SectionCard title="Members" sub="Net worth, holdings and gaps for each person. Joint holdings count in the family total only.">
            <div className="p-5">
              <CardGrid wide>
                {rows.map((r) => (
                  <MemberCard key={r.member.id} figures={r} onEdit={() => setEditing(r.member)} onDelete={() => void remove(r.member)} />
                ))}
              </CardGrid>
            </div>
          </SectionCard>
        </>
      )}

      {editing !== undefined && <MemberForm member={editing} memberCount={list.length} onClose={() => setEditing(undefined)} />}
    </div>
  );
}
