/**
 * Deposits and small savings: totals, the maturity ladder, what comes back
 * in the next 90 days, this year's interest, and one table per type. The
 * page writes nothing itself; its dialogs do.
 */
import { useState } from "react";
import { Link, useNavigate } from "react-router";
import { useApp, useInvalidateAll, useMembers, useViewName } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { daysBetween, EM_DASH, fmtDate, todayIso } from "@/engines/dates";
import { inrShort, pct } from "@/engines/money";
import { Button, Card, EmptyState, Loading, NoticeStrip, NotTrackingChips, PageHeader, SummaryBlock, useToast, failureText } from "@/ui";
import { useBuiltInSlices } from "@/ui/useBuiltInSlices";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { daysLeftText } from "@/pages/assets/holdingsRows";
import { AddHoldingPicker } from "./AddHoldingPicker";
import { DueSoonCard } from "./DueSoonCard";
import { fixedModelSteps, FIXED_TYPES } from "./fixedModel";
import type { FixedRow } from "./fixedRow";
import { FixedTypeBlock } from "./FixedTypeBlock";
import { InterestCard } from "./InterestCard";
import { MaturityLadder } from "./MaturityLadder";
import { RenewDialog } from "./RenewDialog";
import { count } from "@/engines/plural";

const scrollTo = (type: string) => document.getElementById(`fixed-${type}`)?.scrollIntoView({ behavior: "smooth", block: "start" });

export function FixedIncomePage() {
  const { memberId, setMemberId } = useApp();
  const viewName = useViewName();
  const query = usePortfolio();
  const members = useMembers().data ?? [];
  const navigate = useNavigate();
  const refresh = useInvalidateAll();
  const toast = useToast();
  const today = todayIso();
  const [picking, setPicking] = useState(false);
  const [adding, setAdding] = useState<string | null>(null);
  const [renewing, setRenewing] = useState<FixedRow | null>(null);
  const [month, setMonth] = useState<string | null>(null);
  const model = useBuiltInSlices(query.data, `fixed:${today}`, () => fixedModelSteps(query.data!, today));
  // Its figures and ladder first, what comes back soon and each type's table once those are
  // painted: the whole page laid out in one commit held the window for one long frame. A revisit,
  // whose model is in memory, draws it whole.
  const parts = usePartsInTurn([!!model, !!model]);

  const add = (
    <Button variant="primary" onClick={() => setPicking(true)}>
      Add holding
    </Button>
  );
  const header = (
    <PageHeader eyebrow={viewName} title="Fixed income" actions={add}>
      FDs, RDs, PPF, EPF, NPS, post office schemes, bonds and bank balances.
    </PageHeader>
  );
  const dialogs = (
    <>
      {picking && (
        <AddHoldingPicker
          onClose={() => setPicking(false)}
          onPick={(type) => {
            setPicking(false);
            setAdding(type);
          }}
        />
      )}
      {adding && (
        <AssetEditor
          type={adding}
          onClose={() => setAdding(null)}
          onSaved={async () => {
            setAdding(null);
            await refresh();
            toast("Added");
          }}
        />
      )}
      {renewing && (
        <RenewDialog
          holding={renewing.h}
          onClose={() => setRenewing(null)}
          onSaved={async () => {
            setRenewing(null);
            await refresh();
            toast("Renewed");
          }}
        />
      )}
    </>
  );

  if (query.isPending || (!query.isError && !model)) return <Loading />;
  if (query.isError || !model)
    return (
      <div>
        {header}
        <EmptyState title="Fixed income couldn't be loaded" action={<Button onClick={() => void query.refetch()}>Try again</Button>}>
          {failureText(query.error)}
        </EmptyState>
      </div>
    );

  const memberName = (id: number | null) => members.find((m) => m.id === id)?.name ?? "";
  if (model.rows.length === 0) {
    return (
      <div>
        {header}
        <Card>
          {memberId === null ? (
            <EmptyState title="No fixed income or savings yet" action={add} />
          ) : (
            <EmptyState
              title={`Nothing here for ${memberName(memberId) || "this member"}`}
              action={
                <div className="flex gap-2">
                  <Button onClick={() => setMemberId(null)}>Show whole family</Button>
                  {add}
                </div>
              }
            >
              You're viewing one member's ledger.
            </EmptyState>
          )}
        </Card>
        {dialogs}
      </div>
    );
  }

  const gain = model.earned;
  // Paid-out interest is earned but has left the value: saying how much explains why Earned is more than value less what went in.
  const earnedSub = [
    model.invested > 0 ? `${pct(gain / model.invested)} on what went in` : null,
    Math.round(model.paidOut) > 0 ? `${inrShort(model.paidOut)} of it already paid out` : null,
  ].filter(Boolean).join(" · ");
  const next = model.next;
  const nextDays = next ? daysBetween(today, next.due!) : 0;
  const kpis = [
    { label: "Value today", value: inrShort(model.value), sub: count(model.open.length, "account") },
    { label: "Put in", value: inrShort(model.invested), sub: "net of withdrawals" },
    { label: gain < 0 ? "Lost" : "Earned", value: inrShort(Math.abs(gain)), sub: earnedSub || undefined },
    next
      ? {
          label: "Next to come back",
          value: inrShort(next.atMaturity ?? next.value),
          sub: (
            <Link to={`/fixed/${next.id}`} className="hover:underline">
              {next.name}, {fmtDate(next.due)} · in {nextDays === 0 ? "today" : daysLeftText(nextDays)}
            </Link>
          ),
        }
      : { label: "Next to come back", value: EM_DASH, sub: "nothing has a maturity date" },
  ];
  const firstDeposit = model.types.find((t) => model.rows.some((r) => r.type === t && r.kind === "deposit"));
  const chips = FIXED_TYPES.filter((t) => !model.types.includes(t) && !ASSET_TYPE_BY_KEY[t].closedToNew).map((t) => ({
    key: t,
    label: ASSET_TYPE_BY_KEY[t].short,
    onAdd: () => setAdding(t),
  }));

  return (
    <div className="flex flex-col gap-5">
      {header}
      <SummaryBlock kpis={kpis} alloc={model.alloc} onJump={scrollTo} />
      {model.fxMissing.length > 0 && (
        <NoticeStrip>
          No exchange rate yet for {model.fxMissing.join(", ")}: holdings in {model.fxMissing.length > 1 ? "these currencies" : "it"} are missing a rate, so their value is left out of the totals until prices refresh.
        </NoticeStrip>
      )}
      {model.ladder && (
        <Card title="Maturing, month by month" sub="Deposits, post office schemes and bonds: what each month pays back" pad>
          <MaturityLadder
            ladder={model.ladder}
            month={month}
            onMonth={(m) => {
              setMonth(m);
              if (m && firstDeposit) scrollTo(firstDeposit);
            }}
          />
        </Card>
      )}
      {parts > 1 && (
        <>
          <div className="grid grid-cols-1 gap-5 min-[1180px]:grid-cols-2">
            <DueSoonCard
              rows={model.rows}
              today={today}
              firstName={(id) => (id === null ? "Joint" : memberName(id).split(" ")[0])}
              onOpen={(r) => navigate(`/fixed/${r.id}`)}
              onRenew={setRenewing}
            />
            <InterestCard rows={model.rows} today={today} memberName={memberName} />
          </div>
          {model.types.map((type) => (
            <FixedTypeBlock
              key={type}
              type={type}
              rows={model.rows.filter((r) => r.type === type)}
              members={members}
              wholeFamily={memberId === null}
              month={month}
              onMonth={setMonth}
              onAdd={() => setAdding(type)}
            />
          ))}
          <NotTrackingChips items={chips} />
        </>
      )}
      {dialogs}
    </div>
  );
}
