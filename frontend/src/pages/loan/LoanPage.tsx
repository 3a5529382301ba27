/**
 * One loan: what is owed and what it costs, with headline figures chosen by its kind, notices when the
 * recorded data looks out of step, its balance and schedule, and the panels of its kind.
 */
import { useState } from "react";
import { Link } from "react-router";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { errorText } from "@/bridge";
import { deleteAsset } from "@/data/records";
import { readNumber, visibleFields, goldValue } from "@/engines/catalog";
import { daysBetween, fmtDate, fmtMonth, fyLabel, fyOf, todayIso } from "@/engines/dates";
import {
  balancePath,
  benchmarkMove,
  chartGrain,
  closeToday,
  loanSummary,
  loanTax,
  repoRates,
  scheduleBuckets,
  section80EWindow,
  studySummary,
  vehicleValue,
  type LoanSummary,
} from "@/engines/loans/cost";
import { loanKind } from "@/engines/loans/kinds";
import { loanPlan, loanSchedule, type LoanData, type LoanPlan } from "@/engines/loans/schedule";
import { inr, inrShort } from "@/engines/money";
import { AssetDocuments } from "@/pages/assets/AssetDocuments";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { CloseDialog } from "@/pages/assets/CloseDialog";
import { fieldText } from "@/pages/assets/fieldText";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import type { HoldingPageProps } from "@/pages/holding/holdingContext";
import { LoanBalanceChart, LoanYearsChart } from "@/ui/charts";
import { Button, NoticeStrip, PageHeader, SectionCard, SummaryBlock, useToast, type Kpi } from "@/ui";
import { GoldPanel, PurchaseCost, StudyPanel, VehiclePanel } from "./KindPanels";
import { ChargeForm, PayoutForm, PrepaymentForm, RateChangeForm } from "./LoanDialogs";
import { CloseToday, LoanCost, LoanProperty, LoanTaxYear, LoanWhatIf, PrepaymentList, RateHistory } from "./LoanPanels";
import { LoanDetails, LoanSchedule } from "./LoanSchedule";
import { BENCHMARK_WORDS, durationText, outstandingGap, QUARTER_LABELS, repoMoved } from "./loanText";
import { useDeleteAndLeave } from "@/pages/holding/useDeleteAndLeave";

type Entry = Record<string, unknown>;
type Dialog =
  | { kind: "edit" | "close" | "linkProperty" }
  | { kind: "prepayment" | "rate" | "charge" | "payout"; entry: Entry | null }
  | null;

export function LoanPage({ holding, goldPerGram, names }: HoldingPageProps) {
  const asset = holding.asset;
  const data = holding.data as LoanData;
  const today = todayIso();
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const deleteAndLeave = useDeleteAndLeave();
  const members = useMembers();
  const [dialog, setDialog] = useState<Dialog>(null);

  const closed = !!asset.is_closed;
  const plan = loanPlan(data);
  const summary = plan ? loanSummary(data, today) : null;
  const kind = loanKind(data);
  const propertyId = Number(data.property_id) > 0 ? Number(data.property_id) : null;
  const member = members.data?.find((m) => m.id === asset.member_id)?.name ?? "Joint";

  const done = async (message: string) => {
    setDialog(null);
    await invalidate();
    toast(message);
  };

  const remove = () =>
    deleteAndLeave({
      title: `Delete ${asset.name}?`,
      body: "Its prepayments, rate changes and charges are deleted too. This can't be undone.",
      remove: () => deleteAsset(asset.id),
      done: `${asset.name} deleted`,
      to: "/loans",
    });

  const reopen = async () => {
    try {
      const next = storedData(asset);
      delete next.closed;
      await writeAssetData(asset, next, false);
      await done("Reopened");
    } catch (e) {
      toast(errorText(e), "err");
    }
  };

  const benchmark = typeof data.benchmark === "string" && data.benchmark ? data.benchmark : "repo";
  const rateWords = plan
    ? plan.floating
      ? ["Floating", BENCHMARK_WORDS[benchmark]].filter(Boolean).join(", ")
      : "Fixed rate"
    : null;
  const eyebrow = [kind.key === "other" ? "Loan" : kind.label, rateWords, member, asset.institution || null].filter(Boolean).join(" · ");

  const header = (
    <>
      <div>
        <Link to="/loans" className="text-[13px] text-muted hover:text-ink">
          ← Loans
        </Link>
      </div>
      <PageHeader
        eyebrow={eyebrow}
        title={asset.name}
        actions={
          <>
            <Button variant="danger" onClick={remove}>
              Delete
            </Button>
            {closed ? (
              <Button variant="outline" onClick={reopen}>
                Reopen
              </Button>
            ) : (
              <>
                <Button variant="outline" onClick={() => setDialog({ kind: "close" })}>
                  Mark repaid
                </Button>
                <Button variant="outline" onClick={() => setDialog({ kind: "edit" })}>
                  Edit
                </Button>
                {summary && (
                  <Button variant="primary" onClick={() => setDialog({ kind: "prepayment", entry: null })}>
                    Record prepayment
                  </Button>
                )}
              </>
            )}
          </>
        }
      >
        {typeof data.account_no === "string" && data.account_no ? `Loan account ${data.account_no}` : null}
      </PageHeader>
    </>
  );

  const dialogs = (
    <>
      {dialog?.kind === "edit" && (
        <AssetEditor type="loan" row={asset} onClose={() => setDialog(null)} onSaved={() => void done("Saved")} />
      )}
      {dialog?.kind === "linkProperty" && (
        <AssetEditor type="loan" row={asset} onClose={() => setDialog(null)} onSaved={() => void done("Saved")} />
      )}
      {dialog?.kind === "close" && (
        <CloseDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void done(`${asset.name}: repaid`)} />
      )}
      {dialog?.kind === "prepayment" && (
        <PrepaymentForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "rate" && (
        <RateChangeForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "charge" && (
        <ChargeForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "payout" && (
        <PayoutForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
    </>
  );

  if (!plan || !summary) {
    const fields = visibleFields("loan", data).filter(
      (f) => f.key !== "account_no" && f.key !== "property_id" && data[f.key] !== undefined && data[f.key] !== null && data[f.key] !== "",
    );
    return (
      <div className="flex flex-col gap-6">
        {header}
        <SectionCard title="Details">
          <div className="px-5 py-4">
            <NoticeStrip
              action={
                <Button size="sm" variant="primary" onClick={() => setDialog({ kind: "edit" })}>
                  Edit
                </Button>
              }
            >
              Add the loan amount, the first EMI date and the tenure to see its schedule and cost
            </NoticeStrip>
          </div>
          {fields.length > 0 && (
            <dl className="grid grid-cols-2 gap-x-6 gap-y-3 px-5 pb-4 sm:grid-cols-3">
              {fields.map((f) => (
                <div key={f.key}>
                  <dt className="text-[12px] text-muted">{f.label}</dt>
                  <dd className="text-[14px] text-ink">{fieldText(f, data[f.key])}</dd>
                </div>
              ))}
            </dl>
          )}
        </SectionCard>
        {dialogs}
      </div>
    );
  }

  const close = closeToday(data, today);
  const move = benchmarkMove(data, today, repoRates);
  const vehicle = kind.secured === "vehicle" ? vehicleValue(data, today) : null;
  const study = kind.key === "education" || plan.staged ? studySummary(data, today) : null;
  const gap = closed ? null : outstandingGap(data, today);
  const kpis = headline({ data, plan, summary, kind: kind.kpis, closed, close, vehicle, study, goldPerGram, today, vehicleKind: kind.secured === "vehicle" });

  const grain = chartGrain(data);
  const buckets = scheduleBuckets(data, grain).map((b) => ({
    label: bucketLabel(b.key, grain),
    interest: b.interest,
    principal: b.principal,
    prepaid: b.prepaid,
    balance: b.balance,
    future: b.start > today,
  }));
  const asOf = plan.closedOn && plan.closedOn < today ? plan.closedOn : today;
  const balanceSub =
    plan.repayment !== "emi"
      ? "What is owed until it's repaid"
      : study
        ? "Money paid out, then repaid EMI by EMI"
        : summary.prepaid > 0 || summary.monthsSooner !== 0
          ? "What is owed, against the loan as first agreed"
          : "What is owed, EMI by EMI";
  const hasGst = loanSchedule(data).some((r) => (r.gst ?? 0) > 0);
  const studyingNow = !!study?.studying;
  const propertyKind = kind.secured === "property";

  return (
    <div className="flex flex-col gap-6" data-testid="loan-page">
      {header}
      <SummaryBlock kpis={kpis} />
      {!closed && repoMoved(move) && move && (
        <NoticeStrip
          action={
            <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "rate", entry: null })}>
              Rate changed
            </Button>
          }
        >
          RBI's repo rate is {move.now}% now, {Math.abs(move.change).toFixed(2)} points {move.change < 0 ? "lower" : "higher"} than when this
          loan's rate was last set ({fmtMonth(move.setOn)}).
          {benchmark === "repo"
            ? " A repo-linked rate resets at least once in three months: record the new rate if the bank has changed it."
            : " MCLR and other benchmarks follow more slowly."}
        </NoticeStrip>
      )}
      {gap && (
        <NoticeStrip
          action={
            <Button
              size="sm"
              variant="outline"
              onClick={() => setDialog({ kind: gap.missing === "prepayment" ? "prepayment" : "rate", entry: null })}
            >
              {gap.missing === "prepayment" ? "Record prepayment" : "Rate changed"}
            </Button>
          }
        >
          You entered {inr(gap.typed)} as owed today; the schedule works out to {inr(gap.computed)}.{" "}
          {gap.missing === "prepayment" ? "A prepayment may be missing." : "A rate rise may be missing."}
        </NoticeStrip>
      )}
      {!closed && summary.raised && (
        <NoticeStrip>
          At one of the rates recorded, the EMI no longer covered the interest, so the schedule raises it to finish on time. Check the EMI the bank
          actually set and record it with the rate change.
        </NoticeStrip>
      )}
      <LoanDetails
        data={data}
        plan={plan}
        summary={summary}
        kind={kind}
        today={today}
        propertyId={propertyId}
        propertyName={propertyId !== null ? (names.get(propertyId) ?? null) : null}
        institution={asset.institution}
        notes={typeof asset.notes === "string" && asset.notes ? asset.notes : null}
      />
      <div className="grid gap-6 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <div className="flex min-w-0 flex-col gap-6">
          <SectionCard title="Balance over time" sub={balanceSub}>
            <div className="px-3 py-3">
              <LoanBalanceChart points={balancePath(data)} asOf={asOf} />
            </div>
          </SectionCard>
          <SectionCard
            title={`Each ${grain}: interest and principal`}
            sub={`How much of what you pay is interest${hasGst ? " (with its GST)" : ""}, and how much repays the loan`}
          >
            <div className="px-3 py-3">
              <LoanYearsChart rows={buckets} />
            </div>
          </SectionCard>
          <LoanSchedule data={data} plan={plan} summary={summary} today={today} />
        </div>
        <div className="flex min-w-0 flex-col gap-6">
          {kind.secured === "vehicle" && <VehiclePanel data={data} vehicle={vehicle} summary={summary} closed={closed} />}
          {study && (
            <StudyPanel
              data={data}
              study={study}
              education={kind.key === "education"}
              closed={closed}
              today={today}
              onAdd={() => setDialog({ kind: "payout", entry: null })}
              onEdit={(entry) => setDialog({ kind: "payout", entry })}
            />
          )}
          {kind.key === "gold" && <GoldPanel data={data} close={close} summary={summary} goldPerGram={goldPerGram} plan={plan} />}
          {kind.key === "consumer" && <PurchaseCost data={data} summary={summary} />}
          {propertyKind &&
            (propertyId !== null ? (
              <LoanProperty propertyId={propertyId} outstanding={summary.outstanding} today={today} />
            ) : (
              !closed && (
                <NoticeStrip
                  action={
                    <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "linkProperty" })}>
                      Link a property
                    </Button>
                  }
                >
                  {kind.key === "lap"
                    ? "Link the property this loan is secured on to see the loan against its value"
                    : "Taken for a home? Link the property so its interest counts in that property's cost and tax"}
                </NoticeStrip>
              )
            ))}
          {!closed && kind.closeEarly && close && summary.outstanding > 0 && <CloseToday close={close} summary={summary} plan={plan} />}
          <LoanCost
            data={data}
            summary={summary}
            closed={closed}
            onAddCharge={() => setDialog({ kind: "charge", entry: null })}
            onEditCharge={(entry) => setDialog({ kind: "charge", entry })}
            onEditPrepayment={(entry) => setDialog({ kind: "prepayment", entry })}
          />
          <RateHistory
            data={data}
            plan={plan}
            closed={closed}
            move={move}
            onAdd={() => setDialog({ kind: "rate", entry: null })}
            onEdit={(entry) => setDialog({ kind: "rate", entry })}
          />
          <PrepaymentList
            data={data}
            summary={summary}
            closed={closed}
            onAdd={() => setDialog({ kind: "prepayment", entry: null })}
            onEdit={(entry) => setDialog({ kind: "prepayment", entry })}
          />
          {!closed && plan.repayment === "emi" && summary.outstanding > 0 && !studyingNow && (
            <LoanWhatIf data={data} summary={summary} today={today} floating={plan.floating} />
          )}
          {kind.tax !== "none" && <LoanTaxYear data={data} today={today} propertyId={propertyId} homeLoan={kind.tax === "home"} />}
          <AssetDocuments
            assetId={asset.id}
            memberId={asset.member_id}
            category="Loans"
            sub="Sanction letter, agreement, interest certificates: encrypted in the vault"
            empty="Keep the sanction letter, the loan agreement, each year's interest certificate and the closure letter with the loan."
          />
        </div>
      </div>
      {dialogs}
    </div>
  );
}

function bucketLabel(key: string, grain: "month" | "quarter" | "year"): string {
  if (grain === "year") return fyLabel(Number(key));
  if (grain === "quarter") {
    const [year, q] = key.split("-Q");
    return `${QUARTER_LABELS[Number(q) - 1]} '${year.slice(2)}`;
  }
  return fmtMonth(key);
}

interface HeadlineInput {
  data: LoanData;
  plan: LoanPlan;
  summary: LoanSummary;
  kind: "standard" | "short" | "education" | "gold" | "consumer";
  closed: boolean;
  close: ReturnType<typeof closeToday>;
  vehicle: ReturnType<typeof vehicleValue>;
  study: ReturnType<typeof studySummary>;
  goldPerGram: number | null;
  today: string;
  vehicleKind: boolean;
}

/** The four headline cells, chosen by the kind's set of figures. */
export function headline(h: HeadlineInput): Kpi[] {
  const { data, plan, summary: s, closed, close, today } = h;
  const closedOn = typeof (data.closed as Entry | undefined)?.date === "string" ? String((data.closed as Entry).date) : null;
  const first: Kpi = closed
    ? { label: "Repaid", value: inrShort(s.principal), sub: closedOn ? `closed ${fmtDate(closedOn)}` : "closed" }
    : {
        label: "Outstanding",
        value: inrShort(s.outstanding),
        sub: [`${Math.round(s.repaidPct * 100)}% of ${inrShort(s.principal)} repaid`, s.prepaid > 0 ? `${inrShort(s.prepaid)} prepaid` : null]
          .filter(Boolean)
          .join(" · "),
      };
  const emiCell = (long: boolean): Kpi => ({
    label: "EMI",
    value: inr(s.emi),
    sub: closed
      ? `at ${s.rate.toFixed(2)}%`
      : [
          long ? (s.nextDue ? `next ${fmtDate(s.nextDue.date)}` : "no EMIs left") : `${s.emisPaid} of ${s.emisTotal} paid`,
          s.emiThen !== null ? `then ${inr(s.emiThen)}` : null,
          long ? `${s.rate.toFixed(2)}% ${plan.floating ? "floating" : "fixed"}` : null,
        ]
          .filter(Boolean)
          .join(" · "),
  });
  const end: Kpi = {
    label: closed ? "Planned end" : "Ends",
    value: s.endDate ? fmtMonth(s.endDate) : "—",
    sub:
      s.monthsSooner > 0
        ? `${durationText(s.monthsSooner)} sooner than first agreed`
        : s.monthsSooner < 0
          ? `${durationText(s.monthsSooner)} later than first agreed`
          : "as first agreed",
  };
  const closeCell: Kpi = close
    ? {
        label: "To close today",
        value: inrShort(close.total),
        sub: close.lockInUntil
          ? `lock-in until ${fmtDate(close.lockInUntil)}`
          : close.charge > 0
            ? `incl. ${inr(close.charge)} charge`
            : "no foreclosure charge",
      }
    : { label: "To close today", value: "—" };

  switch (h.kind) {
    case "short": {
      let third: Kpi;
      if (h.vehicleKind) {
        const v = h.vehicle;
        const diff = v ? v.value - s.outstanding : 0;
        third = v
          ? {
              label: "Vehicle value",
              value: inrShort(v.value),
              sub: closed ? "yours, loan repaid" : diff >= 0 ? `${inrShort(diff)} more than you owe` : `you owe ${inrShort(-diff)} more than it's worth`,
            }
          : { label: "Vehicle value", value: "—", sub: "add the on-road price" };
      } else {
        third = {
          label: "Cost of borrowing",
          value: inrShort(s.totalCost),
          sub: [
            s.repaidPerRupee !== null ? `₹${s.repaidPerRupee.toFixed(2)} for every ₹1` : null,
            s.effectiveRate !== null ? `${(s.effectiveRate * 100).toFixed(2)}% effective` : null,
          ]
            .filter(Boolean)
            .join(" · "),
        };
      }
      return [first, emiCell(false), third, closed ? end : closeCell];
    }
    case "education": {
      const st = h.study;
      if (st?.studying) {
        const paidEachMonth = plan.preEmi === "paid";
        return [
          {
            label: "Owed today",
            value: inrShort(s.outstanding),
            sub: paidEachMonth ? "interest paid each month" : `incl. ${inr(st.builtUp)} interest built up`,
          },
          { label: "Paid out", value: inrShort(st.paidOut), sub: `of ${inrShort(st.sanctioned)} sanctioned` },
          paidEachMonth
            ? { label: "Interest paid", value: inr(st.interestPaid), sub: "while studying" }
            : { label: "Interest built up", value: inr(st.builtUp), sub: "added to the loan when EMIs start" },
          { label: "EMIs start", value: fmtMonth(st.emiStart), sub: `about ${inr(st.firstEmi)} a month` },
        ];
      }
      const fy = fyOf(today);
      const tax = loanTax(data, fy);
      const w = section80EWindow(data, today);
      const left = w ? Math.max(0, w.lastFy - fy + (fy >= w.firstFy && fy <= w.lastFy ? 1 : 0)) : null;
      return [
        first,
        emiCell(false),
        {
          label: "80E interest this year",
          value: inr(tax.interest),
          sub: tax.inWindow ? "deductible in full (old regime)" : "outside the 80E years",
        },
        w ? { label: "80E years left", value: String(left), sub: `${fyLabel(w.firstFy)} to ${fyLabel(w.lastFy)}` } : { label: "80E years left", value: "—" },
      ];
    }
    case "gold": {
      const grams = readNumber(data.grams);
      const karat = readNumber(data.karat, 22);
      const owed = close ? close.owed + close.interest : s.outstanding;
      const value = h.goldPerGram && grams > 0 ? goldValue(grams, karat, h.goldPerGram) : 0;
      const monthsLeft = s.endDate ? Math.round(daysBetween(today, s.endDate) / 30.44) : null;
      const owedCell: Kpi = { label: "Owed today", value: inrShort(owed), sub: `${inr(close?.interest ?? 0)} interest so far` };
      return [
        closed ? first : owedCell,
        { label: "Gold value", value: value > 0 ? inrShort(value) : "—", sub: grams > 0 ? `${grams} g · ${karat}K` : "add the grams" },
        { label: "Loan against gold", value: value > 0 ? `${Math.round((owed / value) * 100)}%` : "—", sub: "of the gold's value today" },
        {
          label: closed ? "Was due" : "Due",
          value: s.endDate ? fmtDate(s.endDate) : "—",
          sub: monthsLeft !== null && monthsLeft > 0 ? `in ${durationText(monthsLeft)}` : undefined,
        },
      ];
    }
    case "consumer": {
      const price = readNumber(data.price);
      const real = s.totalCost - readNumber(data.discount);
      return [
        first,
        emiCell(false),
        {
          label: "Real cost",
          value: inr(real),
          sub: price > 0 ? `${((real / price) * 100).toFixed(1)}% on top of the price` : "interest, GST and fees, less any discount",
        },
        end,
      ];
    }
    default:
      return [
        first,
        emiCell(true),
        {
          label: "Interest paid",
          value: inrShort(s.interestPaid),
          sub: closed ? `${inr(s.chargesTotal)} in charges` : `${inrShort(s.interestToCome)} still to come`,
        },
        end,
      ];
  }
}
