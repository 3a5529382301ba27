/** Who lives in the property: current and coming tenants, empty spells, past tenancies and rent by year. */
import { ChevronDown, ChevronRight, Pencil } from "lucide-react";
import { useState, type ReactNode } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { api } from "@/bridge";
import type { DocumentRow } from "@/data/records";
import { daysBetween, fmtDate, fmtMonth, fyLabel, fyOf } from "@/engines/dates";
import { nextRaise, occupancy, rentReceipts, rentSteps, type Income } from "@/engines/income";
import { inr } from "@/engines/money";
import { Badge, Button, NoticeStrip, SectionCard, SignedValue, cx, useToast } from "@/ui";
import { LEASE_NOTICE_DAYS, monthsText, rentNow, rentRange, rentWords, vacancyText } from "./propertyText";
import { signedPct } from "@/engines/signs";
import { documentFailure } from "@/pages/documents/documentError";
import { MoveOutForm, RaiseForm } from "./TenancyDialogs";
import { TenantForm } from "./TenantForm";
import { count } from "@/engines/plural";

const tenantName = (rent: Income) => (typeof rent.meta.tenant === "string" && rent.meta.tenant.trim()) || "";
const received = (rent: Income, until: string) => rentReceipts([rent], until).reduce((s, r) => s + r.amount, 0);

type Dialog = { kind: "tenant"; rowId: number | null } | { kind: "raise"; rent: Income } | { kind: "moveOut"; rent: Income };

export interface TenantsPanelProps {
  rents: ReadonlyArray<Income>;
  today: string;
  assetId: number;
  assetName: string;
  memberId: number | null;
  docs: ReadonlyArray<DocumentRow>;
  onDone: (message: string) => void;
}

export function TenantsPanel({ rents, today, assetId, assetName, memberId, docs, onDone }: TenantsPanelProps) {
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [showPast, setShowPast] = useState(false);
  // Kept with the rents as read: a revisit draws the spans and receipts from memory.
  const occ = derivedOf(rents, `occupancy:${today}`, () => occupancy(rents, today));
  const current = occ.spans.filter((s) => s.current || s.upcoming);
  const openGap = occ.gaps.find((g) => g.open);
  const past = [
    ...occ.spans.filter((s) => !s.current && !s.upcoming).map((s) => ({ date: s.start, span: s, gap: null })),
    ...occ.gaps.filter((g) => !g.open).map((g) => ({ date: g.from, span: null, gap: g })),
  ].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  const byYear = new Map<number, number>();
  for (const r of derivedOf(rents, `receipts:${today}`, () => rentReceipts(rents, today))) byYear.set(fyOf(r.date), (byYear.get(fyOf(r.date)) ?? 0) + r.amount);
  const years = [...byYear.entries()].sort((a, b) => b[0] - a[0]).slice(0, 5);
  const docOf = (rent: Income) => docs.find((d) => d.id === rent.meta.agreement_doc_id) ?? null;
  const first = occ.spans[0]?.start;
  const close = () => setDialog(null);
  const saved = (m: string) => {
    setDialog(null);
    onDone(m);
  };

  return (
    <SectionCard
      title="Tenants & rent"
      sub={
        occ.occupancyPct === null || !first
          ? "Who lives there, the agreement and the rent"
          : `Let out ${Math.round(occ.occupancyPct * 100)}% of the time since ${fmtDate(first)}`
      }
      action={
        <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "tenant", rowId: null })}>
          Add tenant
        </Button>
      }
    >
      <div className="flex flex-col gap-3 px-5 py-4">
        {current.length === 0 && !openGap && (
          <p className="text-muted">
            Add the tenant, the rent and the agreement. Raises, the deposit and empty months then show here, and the rent counts in
            this property's return, its tax and your cash flow.
          </p>
        )}
        {openGap && (
          <div className="flex items-center gap-2 text-[14px]">
            <Badge tone="warning">Vacant</Badge>
            <span className="text-ink-2">
              Empty since {fmtDate(openGap.from)} · {monthsText(openGap.months)} without rent
            </span>
          </div>
        )}
        {current.map((s) => (
          <TenantCard
            key={s.source.id}
            rent={s.source}
            today={today}
            upcoming={s.upcoming}
            agreement={docOf(s.source)}
            onEdit={() => setDialog({ kind: "tenant", rowId: s.source.id })}
            onRaise={() => setDialog({ kind: "raise", rent: s.source })}
            onMoveOut={() => setDialog({ kind: "moveOut", rent: s.source })}
          />
        ))}
        {past.length > 0 && (
          <div>
            <button
              type="button"
              aria-expanded={showPast}
              onClick={() => setShowPast((v) => !v)}
              className="inline-flex items-center gap-1 text-[13px] font-medium text-ink-2 hover:text-ink"
            >
              {showPast ? <ChevronDown className="size-3.5" aria-hidden /> : <ChevronRight className="size-3.5" aria-hidden />}
              Past tenants and empty months ({past.length})
            </button>
            {showPast && (
              <ul className="mt-2 divide-y divide-line rounded-md border border-line">
                {past.map((p) =>
                  p.span ? (
                    <li key={`t${p.span.source.id}`} className="flex items-center gap-3 px-3 py-2 text-[13px]">
                      <span className="min-w-0 flex-1 text-ink-2">
                        {[
                          tenantName(p.span.source) || "Tenant not named",
                          `${fmtDate(p.span.start)} to ${fmtDate(p.span.end)}`,
                          rentRange(p.span.source),
                        ].join(" · ")}
                      </span>
                      <span className="num text-ink" title="Rent received">
                        {inr(received(p.span.source, today))}
                      </span>
                      <Button size="sm" variant="ghost" aria-label="Edit tenant" onClick={() => setDialog({ kind: "tenant", rowId: p.span!.source.id })}>
                        <Pencil className="size-3.5" aria-hidden />
                      </Button>
                    </li>
                  ) : (
                    <li key={`g${p.gap!.from}`} className="px-3 py-2 text-[13px] text-muted">
                      {vacancyText(p.gap!.from, p.gap!.to, p.gap!.months)}
                    </li>
                  ),
                )}
              </ul>
            )}
          </div>
        )}
        {years.length > 0 && (
          <dl className="flex flex-wrap gap-x-6 gap-y-1 border-t border-line pt-3 text-[13px]">
            {years.map(([fy, amount]) => (
              <div key={fy} className="flex gap-2">
                <dt className="text-muted">Rent in {fyLabel(fy)}</dt>
                <dd className="num text-ink">{inr(amount)}</dd>
              </div>
            ))}
          </dl>
        )}
      </div>
      {dialog?.kind === "tenant" && (
        <TenantForm
          rowId={dialog.rowId}
          assetId={assetId}
          assetName={assetName}
          memberId={memberId}
          agreementName={dialog.rowId === null ? undefined : docs.find((d) => d.id === rents.find((r) => r.id === dialog.rowId)?.meta.agreement_doc_id)?.file_name}
          onClose={close}
          onSaved={saved}
        />
      )}
      {dialog?.kind === "raise" && <RaiseForm rent={dialog.rent} onClose={close} onSaved={saved} />}
      {dialog?.kind === "moveOut" && <MoveOutForm rent={dialog.rent} onClose={close} onSaved={saved} />}
    </SectionCard>
  );
}

function Figure({ label, value, hint }: { label: string; value: ReactNode; hint?: ReactNode }) {
  return (
    <div className="min-w-0">
      <div className="text-[12px] text-muted">{label}</div>
      <div className="num font-medium text-ink">{value}</div>
      {hint && <div className="text-[12px] text-muted">{hint}</div>}
    </div>
  );
}

export function TenantCard({
  rent,
  today,
  upcoming,
  agreement,
  onEdit,
  onRaise,
  onMoveOut,
}: {
  rent: Income;
  today: string;
  upcoming: boolean;
  agreement: DocumentRow | null;
  onEdit: () => void;
  onRaise: () => void;
  onMoveOut: () => void;
}) {
  const toast = useToast();
  const steps = rentSteps(rent);
  const currentStep = steps.reduce((best, s, i) => (s.from && s.from <= today ? i : best), 0);
  const next = nextRaise(rent, today);
  const leaseStart = typeof rent.meta.lease_start === "string" ? rent.meta.lease_start : "";
  const leaseEnd = typeof rent.meta.lease_end === "string" ? rent.meta.lease_end : "";
  const deposit = Number(rent.meta.deposit) || 0;
  const hasEscalation = Number(rent.meta.escalation_pct) > 0 && Number(rent.meta.escalation_months) > 0;
  const ended = !!rent.end && rent.end <= today;
  const leaseDays = leaseEnd ? daysBetween(today, leaseEnd) : null;

  const openAgreement = async () => {
    if (!agreement) return;
    try {
      await api.docOpen(agreement.blob_id, agreement.file_name);
    } catch (e) {
      const f = documentFailure(agreement.title, e);
      toast(f.text, "err", f.detail);
    }
  };

  return (
    <article className="rounded-md border border-line p-4" data-testid="tenant-card">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="flex items-center gap-2 font-medium text-ink">
            {tenantName(rent) || "Tenant not named"}
            {upcoming && rent.start && <Badge>moves in {fmtDate(rent.start)}</Badge>}
          </div>
          <div className="text-[13px] text-muted">
            {[
              !upcoming && rent.start ? `Since ${fmtDate(rent.start)}` : null,
              rent.end ? `moving out ${fmtDate(rent.end)}` : null,
              leaseStart || leaseEnd ? `Agreement ${leaseStart ? fmtDate(leaseStart) : "…"} to ${leaseEnd ? fmtDate(leaseEnd) : "…"}` : null,
            ]
              .filter(Boolean)
              .join(" · ")}
          </div>
        </div>
        <div className="text-right">
          <div className="num text-lg font-semibold text-ink" data-testid="tenant-rent">
            {inr(rentNow(rent, today, upcoming))}
          </div>
          <div className="text-[13px] text-muted">{rentWords(rent.frequency)}</div>
        </div>
      </div>

      {steps.length > 1 && (
        <div className="mt-3">
          <div className="label-caps mb-1">Rent over time</div>
          <ol className="flex flex-wrap gap-2 text-[13px]" data-testid="rent-steps">
            {steps.map((s, i) => (
              <li
                key={`${s.from}-${i}`}
                className={cx("rounded-sm border px-2 py-1", i === currentStep ? "border-primary bg-soft" : "border-line")}
              >
                <span className="num text-ink">{inr(s.amount)}</span> <span className="text-muted">{fmtMonth(s.from)}</span>
                {s.pct !== null && (
                  <>
                    {" "}
                    <SignedValue value={s.pct}>{signedPct(s.pct)}</SignedValue>
                  </>
                )}
              </li>
            ))}
          </ol>
        </div>
      )}

      <div className="mt-3 grid grid-cols-2 gap-3 md:grid-cols-4">
        <Figure label="Received so far" value={inr(received(rent, today))} />
        <Figure label="Deposit held" value={deposit > 0 ? inr(deposit) : "—"} hint={deposit > 0 ? "You owe this back" : undefined} />
        <Figure
          label={next?.overdue ? "Raise due" : "Next raise"}
          value={next ? `${inr(next.amount)} ${next.overdue ? "since" : "from"} ${fmtMonth(next.from)}` : "—"}
          hint={
            next
              ? next.fromAgreement
                ? `${Number(rent.meta.escalation_pct)}% every ${count(Number(rent.meta.escalation_months), "month")}, per the agreement`
                : "Already entered"
              : hasEscalation
                ? undefined
                : "Add the agreement's raise to see it"
          }
        />
        <Figure
          label="Agreement"
          value={
            agreement ? (
              <Button size="sm" variant="link" onClick={openAgreement}>
                {agreement.file_name}
              </Button>
            ) : (
              <Button size="sm" variant="link" onClick={onEdit}>
                Upload
              </Button>
            )
          }
        />
      </div>

      {!rent.end && next?.overdue && (
        <div className="mt-3">
          <NoticeStrip
            action={
              <Button size="sm" variant="primary" onClick={onRaise}>
                Record it
              </Button>
            }
          >
            Per the agreement, the rent was due to go up to {inr(next.amount)} from {fmtDate(next.from)}
          </NoticeStrip>
        </div>
      )}
      {!rent.end && leaseDays !== null && leaseDays <= LEASE_NOTICE_DAYS && (
        <div className="mt-3">
          <NoticeStrip
            action={
              <Button size="sm" variant="outline" onClick={onEdit}>
                Update agreement
              </Button>
            }
          >
            {leaseDays >= 0
              ? `The agreement ends on ${fmtDate(leaseEnd)}, in ${count(leaseDays, "day")}`
              : `The agreement ended on ${fmtDate(leaseEnd)}`}
          </NoticeStrip>
        </div>
      )}

      <div className="mt-3 flex flex-wrap gap-2">
        {!upcoming && (
          <Button size="sm" variant="outline" onClick={onRaise}>
            Record a raise
          </Button>
        )}
        <Button size="sm" variant="outline" onClick={onEdit}>
          Edit
        </Button>
        {!upcoming && !ended && (
          <Button size="sm" variant="ghost" onClick={onMoveOut}>
            Moved out
          </Button>
        )}
      </div>
    </article>
  );
}
