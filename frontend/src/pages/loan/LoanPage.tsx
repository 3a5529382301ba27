/**
 * One loan: what is owed and what it costs, with headline figures chosen by its kind, notices when the
 * recorded data looks out of step, its balance and schedule, and the panels of its kind.
 */
import { useState } from "react";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { deleteAsset } from "@/data/records";
import { todayIso } from "@/engines/dates";
import { benchmarkMove, closeToday, loanSummary, repoRates, studySummary, vehicleValue } from "@/engines/loans/cost";
import { loanKind } from "@/engines/loans/kinds";
import { loanPlan, type LoanData } from "@/engines/loans/schedule";
import { AssetDocuments } from "@/pages/assets/AssetDocuments";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import type { HoldingPageProps } from "@/pages/holding/holdingContext";
import { Button, NoticeStrip, SummaryBlock, useToast, failureToast } from "@/ui";
import { CloseToday } from "./CloseToday";
import { GoldPanel, PurchaseCost, StudyPanel, VehiclePanel } from "./KindPanels";
import { LoanCharts } from "./LoanCharts";
import { LoanCost } from "./LoanCost";
import { LoanHeader } from "./LoanHeader";
import { headline } from "./loanHeadline";
import { LoanNeedsDetails } from "./LoanNeedsDetails";
import { LoanNotices } from "./LoanNotices";
import { LoanPageDialogs, type Dialog } from "./LoanPageDialogs";
import { LoanProperty } from "./LoanProperty";
import { LoanDetails, LoanSchedule } from "./LoanSchedule";
import { LoanTaxYear } from "./LoanTaxYear";
import { LoanWhatIf } from "./LoanWhatIf";
import { BENCHMARK_WORDS, outstandingGap } from "./loanText";
import { PrepaymentList } from "./PrepaymentList";
import { RateHistory } from "./RateHistory";
import { useDeleteAndLeave } from "@/pages/holding/useDeleteAndLeave";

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
      toast(...failureToast(e));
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
    <LoanHeader
      eyebrow={eyebrow}
      asset={asset}
      data={data}
      closed={closed}
      summary={summary}
      remove={remove}
      reopen={reopen}
      setDialog={setDialog}
    />
  );

  const dialogs = (
    <LoanPageDialogs dialog={dialog} setDialog={setDialog} asset={asset} holding={holding} data={data} done={done} />
  );

  if (!plan || !summary) {
    return (
      <div className="flex flex-col gap-6">
        {header}
        <LoanNeedsDetails data={data} setDialog={setDialog} />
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

  const studyingNow = !!study?.studying;
  const propertyKind = kind.secured === "property";

  return (
    <div className="flex flex-col gap-6" data-testid="loan-page">
      {header}
      <SummaryBlock kpis={kpis} />
      <LoanNotices
        closed={closed}
        move={move}
        gap={gap}
        summary={summary}
        benchmark={benchmark}
        setDialog={setDialog}
      />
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
        <div className="grid gap-6 min-[1180px]:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
          <div className="flex min-w-0 flex-col gap-6">
            <LoanCharts data={data} plan={plan} summary={summary} study={study} today={today} />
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
