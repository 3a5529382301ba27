/**
 * One property: what it is worth and has cost, its rent and return, and every panel of its ledger.
 * Reached through the holding dispatcher; everything it shows is built from the property's own ledger.
 */
import { useState } from "react";
import { Link } from "react-router";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { derivedOf } from "@/state/portfolioQueries";
import { deleteProperty } from "@/data/property";
import { useProperty } from "@/data/propertyQueries";
import type { DocumentRow } from "@/data/records";
import { fmtDate, todayIso } from "@/engines/dates";
import { inr, inrShort, pct } from "@/engines/money";
import { propertyModel, propertyUses } from "@/engines/property";
import { carryByYear, monthlyCarry, propertySummary, propertyYields } from "@/engines/propertyReturns";
import { occupancy, monthlyRent, rentReceipts } from "@/engines/income";
import { AssetDocuments } from "@/pages/assets/AssetDocuments";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import type { HoldingPageProps } from "@/pages/holding/holdingContext";
import { Button, EmptyState, Loading, PageHeader, SignedValue, SummaryBlock, useToast, type Kpi, failureText } from "@/ui";
import { CostsPanel } from "./CostsPanel";
import type { CostPreset } from "./CostDialogs";
import { HousePropertyTaxPanel } from "./HousePropertyTaxPanel";
import { InvestmentView } from "./InvestmentView";
import { LinkDialog, PropertyLoans } from "./PropertyLoans";
import { RentalCarry } from "./RentalCarry";
import { IfSoldToday, SaleForm, SalePanel } from "./SalePanels";
import { TenantsPanel } from "./TenantsPanel";
import { ValuationList } from "./ValuationList";
import { signedPct } from "@/engines/signs";
import { useDeleteAndLeave } from "@/pages/holding/useDeleteAndLeave";
import { usePartsInTurn } from "@/ui/usePartsInTurn";

const DEFAULT_SLAB = 0.3;

type PropertyRead = NonNullable<ReturnType<typeof useProperty>["data"]>;

/**
 * The property's model and the figures its page draws from it, kept beside the read they come
 * from: a revisit, or the page drawn again behind a dialog, draws them from memory, and a new
 * read after a write builds them afresh.
 */
function propertyFigures(view: PropertyRead, today: string, area: number | null) {
  return derivedOf(view, `propertyFigures:${today}:${area}`, () => {
    const model = propertyModel(view.data, view.parts);
    return {
      model,
      summary: propertySummary(model, today),
      yields: propertyYields(model, today, area),
      carryNow: monthlyCarry(model, today.slice(0, 7)),
      // Drawn only for a property with a loan or a rent.
      carryYears: model.loans.length > 0 || model.rents.length > 0 ? carryByYear(model, today) : [],
      occ: occupancy(model.rents, today),
      rentMonthly: monthlyRent(model.rents, today),
      received: rentReceipts(model.rents, today).reduce((s, r) => s + r.amount, 0),
    };
  });
}

type Dialog = "details" | "sale" | "addLoan" | "linkRent" | null;

export function PropertyPage({ holding }: HoldingPageProps) {
  const id = holding.asset.id;
  const query = useProperty(id);
  // Its figures first, its panels once those are painted: the whole page laid out in one commit
  // held the window for one long frame. A revisit, whose read is in memory, draws it whole.
  const parts = usePartsInTurn([!query.isPending, !query.isPending]);
  if (query.isPending) return <Loading />;
  if (query.isError)
    return (
      <EmptyState title="This property couldn't be loaded" action={<Button onClick={() => void query.refetch()}>Try again</Button>}>
        {failureText(query.error)}
      </EmptyState>
    );
  if (!query.data || query.data.asset.type !== "real_estate") {
    return (
      <div>
        <Link to="/property" className="text-[13px] text-muted hover:text-ink">
          ← Property & gold
        </Link>
        <p className="mt-6 text-ink-2">This property isn't in your ledger any more.</p>
      </div>
    );
  }
  return <PropertyView view={query.data} today={todayIso()} panels={parts > 1} />;
}

function PropertyView({ view, today, panels }: { view: PropertyRead; today: string; panels: boolean }) {
  const { asset, data, parts } = view;
  const docs = view.docs as unknown as DocumentRow[];
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const deleteAndLeave = useDeleteAndLeave();
  const members = useMembers();
  const [dialog, setDialog] = useState<Dialog>(null);
  const [addingCost, setAddingCost] = useState(false);

  const area = Number(data.area) > 0 ? Number(data.area) : null;
  const unit = typeof data.area_unit === "string" && data.area_unit ? data.area_unit : "sq ft";
  const month = today.slice(0, 7);
  const { model, summary, yields, carryNow, carryYears, occ, rentMonthly, received } = propertyFigures(view, today, area);
  const owner = members.data?.find((m) => m.id === asset.member_id) ?? null;
  const slab = typeof owner?.tax_slab === "number" && owner.tax_slab > 0 ? owner.tax_slab : DEFAULT_SLAB;
  const useValue = model.use;
  const useLabel = propertyUses.find((u) => u.value === useValue)?.label ?? "Self-occupied";
  const letOut = useValue === "let_out";
  const shareKnown = model.share > 0;
  const latest = [...model.values].sort((a, b) => (a.date < b.date ? 1 : -1))[0];
  const sold = summary.sale;

  const done = async (message: string) => {
    await invalidate();
    toast(message);
  };

  const remove = () =>
    deleteAndLeave({
      title: `Delete ${asset.name}?`,
      body: "Its costs and valuations are deleted too. Linked loans and rent stay, unlinked.",
      remove: () => deleteProperty(asset.id),
      done: "Property deleted",
      to: "/property",
    });

  const costPreset: CostPreset =
    useValue === "under_construction"
      ? { kind: "construction", date: today, frequency: "" }
      : { kind: "maintenance", date: today, frequency: useValue === "let_out" || useValue === "self_occupied" ? "monthly" : "" };

  const eyebrow = [
    typeof data.kind === "string" && data.kind ? data.kind : null,
    useLabel,
    owner?.name ?? null,
    shareKnown && model.share < 1 ? `${pct(model.share, 0)} share` : null,
  ]
    .filter(Boolean)
    .join(" · ");

  const openGap = occ.gaps.find((g) => g.open);
  const kpis: Kpi[] = [
    sold
      ? {
          label: "Sold",
          value: inrShort((sold.price - sold.costs) * model.share),
          sub: `on ${fmtDate(sold.date)}, after selling costs`,
        }
      : {
          label: "Value today",
          value: inrShort(summary.value),
          sub: [
            latest ? `valued ${fmtDate(latest.date)}${latest.source ? ` · ${latest.source.toLowerCase()}` : ""}` : "no valuation yet: shown at cost",
            area ? `${inr(summary.value / area)}/${unit}` : null,
          ]
            .filter(Boolean)
            .join(" · "),
        },
    {
      label: "All-in cost",
      value: inr(summary.allInCost),
      sub: [
        `${inrShort(summary.capital)} buying`,
        model.loans.length ? `${inrShort(summary.interestPaid + summary.loanCharges)} ${summary.loanCharges > 0 ? "interest & loan fees" : "interest"}` : null,
        `${inrShort(summary.running)} upkeep`,
      ]
        .filter(Boolean)
        .join(" · "),
    },
    rentMonthly > 0
      ? {
          label: "Rent a month",
          value: inr(rentMonthly),
          sub: [
            yields.grossYield !== null ? `${pct(yields.grossYield)} gross yield` : null,
            carryNow.emiCovered !== null ? `covers ${Math.round(Math.min(carryNow.emiCovered, 9.99) * 100)}% of the EMI` : null,
          ]
            .filter(Boolean)
            .join(" · "),
        }
      : openGap
        ? { label: "Rent a month", value: "Vacant", sub: `since ${fmtDate(openGap.from)} · ${inr(received)} received in all` }
        : { label: "Rent a month", value: "—", sub: letOut ? "add the tenant below" : "not let out" },
    {
      label: "Return a year",
      value: <SignedValue value={summary.propertyXirr}>{summary.propertyXirr === null ? "—" : signedPct(summary.propertyXirr)}</SignedValue>,
      sub:
        model.loans.length && summary.equityXirr !== null
          ? `on your own money ${signedPct(summary.equityXirr)}`
          : "as if paid in cash",
    },
  ];

  const agreements = new Set(
    model.rents.map((r) => r.meta.agreement_doc_id).filter((x): x is number => typeof x === "number"),
  );

  return (
    <div className="flex flex-col gap-6" data-testid="property-page">
      <div>
        <Link to="/property" className="text-[13px] text-muted hover:text-ink">
          ← Property & gold
        </Link>
      </div>
      <PageHeader
        eyebrow={eyebrow}
        title={asset.name}
        actions={
          <>
            <Button variant="outline" onClick={() => setDialog("details")}>
              Edit
            </Button>
            <Button variant="danger" onClick={remove}>
              Delete
            </Button>
            {!sold && (
              <Button variant="outline" onClick={() => setDialog("sale")}>
                Record sale
              </Button>
            )}
            <Button variant="primary" onClick={() => setAddingCost(true)}>
              Add cost
            </Button>
          </>
        }
      >
        {typeof data.address === "string" ? data.address : null}
      </PageHeader>

      {!shareKnown && (
        <p role="note" className="rounded-md bg-warning-soft px-4 py-2.5 text-[13px] text-warning">
          The ownership share of this property is 0 or missing, so its whole-property figures can't be worked out. Set the
          share under Details.
        </p>
      )}
      <SummaryBlock kpis={kpis} />

      {panels && (
        <div className="grid gap-6 min-[1180px]:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
          <div className="flex min-w-0 flex-col gap-6">
            {(letOut || model.rents.length > 0) && (
              <TenantsPanel
                rents={model.rents}
                today={today}
                assetId={asset.id}
                assetName={asset.name}
                memberId={asset.member_id}
                docs={docs}
                onDone={done}
              />
            )}
            {(model.loans.length > 0 || model.rents.length > 0) && (
              <RentalCarry month={month} now={carryNow} years={carryYears} />
            )}
            <CostsPanel
              assetId={asset.id}
              model={model}
              summary={summary}
              today={today}
              preset={costPreset}
              adding={addingCost}
              onAddClosed={() => setAddingCost(false)}
              onDone={done}
            />
            <PropertyLoans
              propertyId={asset.id}
              loans={parts.loans}
              summary={summary}
              today={today}
              onAdd={() => setDialog("addLoan")}
              onDone={done}
            />
            {sold ? (
              <SalePanel assetId={asset.id} model={model} slab={slab} onDone={done} />
            ) : shareKnown ? (
              <IfSoldToday model={model} value={summary.value} slab={slab} today={today} />
            ) : null}
          </div>
          <div className="flex min-w-0 flex-col gap-6">
            <InvestmentView yields={yields} hasRent={model.rents.length > 0} area={area} unit={unit} onAddArea={() => setDialog("details")} />
            <ValuationList assetId={asset.id} model={model} valueToday={summary.value} today={today} onDone={done} />
            <AssetDocuments
              assetId={asset.id}
              memberId={asset.member_id}
              category="Property"
              sub="Sale deed, agreements, tax receipts: encrypted in the vault"
              empty="Keep the sale deed, registry, rental agreements and property tax receipts with the property."
              agreements={agreements}
            />
            <HousePropertyTaxPanel model={model} today={today} />
            {letOut && model.rents.length === 0 && (
              <Button variant="link" onClick={() => setDialog("linkRent")}>
                Rent already in Cash flow? Link it
              </Button>
            )}
          </div>
        </div>
      )}

      {dialog === "details" && (
        <AssetEditor
          type="real_estate"
          row={asset}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void done("Saved");
          }}
        />
      )}
      {dialog === "sale" && (
        <SaleForm
          assetId={asset.id}
          wholeValue={shareKnown ? summary.value / model.share : 0}
          onClose={() => setDialog(null)}
          onSaved={(m) => {
            setDialog(null);
            void done(m);
          }}
        />
      )}
      {dialog === "addLoan" && (
        <AssetEditor
          type="loan"
          presets={{ kind: /plot|land/i.test(model.kind) ? "Other" : "Home loan", property_id: asset.id }}
          defaultMember={asset.member_id}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void done("Loan added");
          }}
        />
      )}
      {dialog === "linkRent" && (
        <LinkDialog
          kind="rent"
          propertyId={asset.id}
          onClose={() => setDialog(null)}
          onLinked={(m) => {
            setDialog(null);
            void done(m);
          }}
        />
      )}
    </div>
  );
}
