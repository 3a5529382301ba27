/**
 * The SIP plans of a fund holding: what each puts in and when, its latest
 * instalments and whether a statement confirmed them, and the plan a
 * monthly buying pattern suggests.
 */
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { deleteTransaction, type TransactionRow } from "@/data/records";
import { deleteSip, keepInstalment, listSips, setSipStatus } from "@/data/sips";
import { daysBetween, fmtDate, todayIso } from "@/engines/dates";
import { fmtNum, inr } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { detectMonthlySip, instalmentAmount, nextInstalment, type SipPlan, type SipStatus } from "@/engines/sips";
import { Badge, Button, NoticeStrip, SectionCard, useConfirm, useToast, failureToast } from "@/ui";
import { SipEditor, type SipDraft } from "./SipEditor";
import { INSTALMENT_STATUS, monthlyTotal, ordinal, recentInstalments } from "./sipRows";
import { count } from "@/engines/plural";

const PATTERN_MAX_AGE_DAYS = 70;

function schedule(plan: SipPlan): string {
  if (plan.frequency === "weekly") return "every week";
  return `every ${plan.frequency === "quarterly" ? "quarter" : "month"} on the ${ordinal(plan.day)}`;
}

export function SipCard({ position, transactions, onChanged }: { position: Position; transactions: TransactionRow[]; onChanged: () => void | Promise<void> }) {
  const today = todayIso();
  const sips = useQuery({ queryKey: ["portfolio", "sips"], queryFn: listSips });
  const plans = (sips.data ?? []).filter((p) => p.instrumentId === position.instrument.id && p.memberId === position.memberId);
  const [editing, setEditing] = useState<SipDraft | null>(null);
  const [busy, setBusy] = useState(false);
  const toast = useToast();
  const confirm = useConfirm();

  const blank = (patch: Partial<SipDraft> = {}): SipDraft => ({
    instrumentId: position.instrument.id,
    memberId: position.memberId,
    folio: position.folio,
    amount: 0,
    frequency: "monthly",
    day: Math.min(28, Number(today.slice(8, 10))),
    start: today,
    end: null,
    status: "active",
    generatedThrough: null,
    stepUp: 0,
    ...patch,
  });

  const refresh = async () => {
    await sips.refetch();
    await onChanged();
  };

  const act = async (work: () => Promise<unknown>, message?: string) => {
    setBusy(true);
    try {
      await work();
      await refresh();
      if (message) toast(message);
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };

  const setStatus = (plan: SipPlan, status: SipStatus) => void act(() => setSipStatus(plan.id, status));

  const stop = async (plan: SipPlan) => {
    const ok = await confirm({ title: "Stop this SIP?", body: "No more instalments are added after today. Past ones stay.", confirm: "Stop SIP" });
    if (ok) setStatus(plan, "stopped");
  };

  const remove = async (plan: SipPlan) => {
    const prefix = `sip:${plan.id}:`;
    const n = transactions.filter((t) => t.source === "sip" && (t.source_ref ?? "").startsWith(prefix)).length;
    const ok = await confirm({
      title: "Delete this SIP plan?",
      body:
        n > 0
          ? `${count(n, "instalment")} added automatically that no CAS has confirmed yet will be removed. Instalments from your CAS stay.`
          : "Instalments already in your ledger stay.",
      confirm: "Delete",
      danger: true,
    });
    if (ok) await act(() => deleteSip(plan.id), "SIP plan deleted");
  };

  const active = plans.filter((p) => p.status === "active");
  const sub = active.length
    ? `${inr(monthlyTotal(plans, today))} a month · ${active.length} running`
    : plans.length
      ? "Paused or stopped"
      : "No plan set up";

  let pattern: ReturnType<typeof detectMonthlySip> = null;
  if (!plans.length) {
    const own = transactions.filter((t) => t.source !== "sip");
    const latestBuy = own.find((t) => (t.units ?? 0) > 0);
    if (latestBuy && daysBetween(latestBuy.date, today) < PATTERN_MAX_AGE_DAYS) {
      pattern = detectMonthlySip(own.map((t) => ({ id: t.id, date: t.date, amount: t.amount_minor / 100, units: t.units, type: t.type, folio: t.folio })));
    }
  }

  return (
    <SectionCard
      title="SIP"
      sub={sub}
      action={
        <Button size="sm" variant="outline" onClick={() => setEditing(blank())}>
          {plans.length ? "Another SIP" : "Set up SIP"}
        </Button>
      }
    >
      <div className="flex flex-col gap-4 p-5">
        {!plans.length && (
          <>
            {pattern && (
              <NoticeStrip
                action={
                  <Button
                    size="sm"
                    variant="primary"
                    onClick={() => setEditing(blank({ amount: pattern!.amount, day: pattern!.day, start: pattern!.since }))}
                  >
                    Set it up
                  </Button>
                }
              >
                Looks like a monthly SIP of <b>{inr(pattern.amount)}</b> around the {ordinal(pattern.day)} since {fmtDate(pattern.since)}.
              </NoticeStrip>
            )}
            <p className="text-[13px] text-muted">
              Set up a SIP and Brisvale adds each instalment on its date at that day's NAV, so the value stays current between statements.
              When you import a CAS, each one is matched to the real purchase; anything the CAS doesn't show is flagged.
            </p>
          </>
        )}
        {plans.map((plan) => (
          <PlanBlock
            key={plan.id}
            plan={plan}
            transactions={transactions}
            today={today}
            busy={busy}
            onEdit={() => setEditing(plan)}
            onPause={() => setStatus(plan, "paused")}
            onResume={() => setStatus(plan, "active")}
            onStop={() => void stop(plan)}
            onDelete={() => void remove(plan)}
            onKeep={(t) => void act(() => keepInstalment(t.id))}
            onRemove={(t) => void act(() => deleteTransaction(t.id))}
          />
        ))}
      </div>
      {editing && (
        <SipEditor
          position={position}
          plan={editing}
          onClose={() => setEditing(null)}
          onSaved={async (message) => {
            setEditing(null);
            await refresh();
            toast(message);
          }}
        />
      )}
    </SectionCard>
  );
}

function PlanBlock({
  plan,
  transactions,
  today,
  busy,
  onEdit,
  onPause,
  onResume,
  onStop,
  onDelete,
  onKeep,
  onRemove,
}: {
  plan: SipPlan;
  transactions: TransactionRow[];
  today: string;
  busy: boolean;
  onEdit: () => void;
  onPause: () => void;
  onResume: () => void;
  onStop: () => void;
  onDelete: () => void;
  onKeep: (t: TransactionRow) => void;
  onRemove: (t: TransactionRow) => void;
}) {
  const amountNow = instalmentAmount(plan, today);
  const next = nextInstalment(plan, today);
  const rows = recentInstalments(plan, transactions, today);
  const line = [
    `Since ${fmtDate(plan.start)}`,
    plan.end ? `until ${fmtDate(plan.end)}` : null,
    plan.stepUp ? `steps up ${fmtNum(plan.stepUp * 100, 0)}% a year` : null,
    plan.folio ? `folio ${plan.folio}` : null,
    next ? `next ${fmtDate(next.date)}${next.amount !== plan.amount ? ` (${inr(next.amount)})` : ""}` : null,
  ].filter(Boolean);

  return (
    <div className="flex flex-col gap-2 border-b border-line pb-4 last:border-b-0 last:pb-0">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <div className="text-ink" data-testid="sip-plan">
            <b className="num">{inr(amountNow)}</b> {schedule(plan)}{" "}
            {plan.status !== "active" && <Badge tone="outline">{plan.status === "paused" ? "Paused" : "Stopped"}</Badge>}
          </div>
          <div className="text-[13px] text-muted">{line.join(" · ")}</div>
        </div>
        <div className="flex flex-wrap gap-1.5">
          <Button size="sm" variant="ghost" disabled={busy} onClick={onEdit}>
            Edit
          </Button>
          {plan.status === "active" && (
            <Button size="sm" variant="ghost" disabled={busy} onClick={onPause}>
              Pause
            </Button>
          )}
          {plan.status === "paused" && (
            <Button size="sm" variant="ghost" disabled={busy} onClick={onResume}>
              Resume
            </Button>
          )}
          {plan.status !== "stopped" && (
            <Button size="sm" variant="ghost" disabled={busy} onClick={onStop}>
              Stop
            </Button>
          )}
          <Button size="sm" variant="ghost" disabled={busy} onClick={onDelete}>
            Delete
          </Button>
        </div>
      </div>
      {rows.length > 0 && (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]">
            <thead>
              <tr className="text-left text-muted">
                <th className="py-1 font-medium">Instalment</th>
                <th className="py-1 text-right font-medium">Amount</th>
                <th className="py-1 pl-3 font-medium">Status</th>
                <th className="py-1" />
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => {
                const s = INSTALMENT_STATUS[r.status];
                return (
                  <tr key={r.date + r.status} className="border-t border-line">
                    <td className="py-1.5">{fmtDate(r.date)}</td>
                    <td className="num py-1.5 text-right">{fmtNum(r.amount)}</td>
                    <td className="py-1.5 pl-3">
                      <Badge tone={s.tone}>{s.label}</Badge>
                    </td>
                    <td className="py-1.5 text-right">
                      {r.status === "missed" && r.txn && (
                        <span className="inline-flex gap-1">
                          <Button size="sm" variant="ghost" disabled={busy} onClick={() => onKeep(r.txn!)}>
                            Keep
                          </Button>
                          <Button size="sm" variant="ghost" disabled={busy} onClick={() => onRemove(r.txn!)}>
                            Remove
                          </Button>
                        </span>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
