/** The sale of a property: recorded, or what selling today would leave after tax. */
import { useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { daysBetween, fmtDate, todayIso } from "@/engines/dates";
import { inr, parseAmount } from "@/engines/money";
import { propertyGain, type PropertyGain } from "@/engines/propertyReturns";
import type { PropertyModel } from "@/engines/property";
import { recordSale, undoSale } from "@/data/property";
import { Button, DateInput, Field, FormDialog, SectionCard, SignedValue, TextInput, cx, useToast, useSaving, failureToast } from "@/ui";

function Line({ label, value, bold, signed }: { label: string; value: number | null; bold?: boolean; signed?: boolean }) {
  return (
    <div className={cx("flex items-baseline justify-between gap-4 py-1.5", bold && "font-semibold")}>
      <span className="text-ink-2">{label}</span>
      {signed ? <SignedValue value={value}>{inr(Math.abs(value ?? 0))}</SignedValue> : <span className="num">{inr(value)}</span>}
    </div>
  );
}

const LONG_TAIL =
  " Includes 4% cess. Loan interest isn't in this cost: interest deducted under section 24(b) can't be counted again. Reinvesting in a home (section 54) or 54EC bonds within the time limits can save this tax.";

/** The lines of a gain and its tax. */
export function GainLines({ gain }: { gain: PropertyGain }) {
  const hasIndexed = gain.taxIndexed !== null;
  return (
    <div className="divide-y divide-line px-5 py-2 text-[14px]">
      <Line label="Sale, after selling costs" value={gain.netSale} />
      <Line label="Cost (purchase, stamp duty, building, improvements)" value={gain.cost} />
      <Line label={gain.long ? "Long-term gain" : "Short-term gain (held under 2 years)"} value={gain.gain} bold signed />
      {gain.long ? (
        <>
          <Line label="Tax at 12.5%, no indexation" value={gain.taxFlat} bold={gain.chosen === "flat"} />
          {hasIndexed && (
            <Line
              label={`Tax at 20% on ${inr(Math.max(0, gain.indexedGain))} after indexation`}
              value={gain.taxIndexed}
              bold={gain.chosen === "indexed"}
            />
          )}
          <p className="py-2 text-[13px] text-muted">
            {hasIndexed
              ? `Bought before 23 Jul 2024, so the lower of the two applies: ${gain.chosen === "indexed" ? "with indexation" : "12.5% flat"}.`
              : "Bought on or after 23 Jul 2024: 12.5% without indexation."}
            {LONG_TAIL}
          </p>
        </>
      ) : (
        <Line label="Tax at your slab rate" value={gain.tax} bold />
      )}
    </div>
  );
}

export function SalePanel({ assetId, model, slab, onDone }: { assetId: number; model: PropertyModel; slab: number; onDone: (message: string) => void }) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const gain = derivedOf(model, `saleGain:${slab}`, () => propertyGain(model, slab));
  const sub = gain
    ? `Sold ${fmtDate(gain.sellDate)}, held ${(daysBetween(gain.buyDate, gain.sellDate) / 365.25).toFixed(1)} years`
    : "Sale recorded";
  return (
    <SectionCard
      title="Sale"
      sub={sub}
      action={
        <Button
          size="sm"
          variant="outline"
          loading={busy}
          onClick={async () => {
            setBusy(true);
            try {
              await undoSale(assetId);
              onDone("Sale removed");
            } catch (e) {
              toast(...failureToast(e));
            } finally {
              setBusy(false);
            }
          }}
        >
          Undo sale
        </Button>
      }
    >
      {gain ? <GainLines gain={gain} /> : <p className="px-5 py-4 text-muted">Add the purchase to work out the gain.</p>}
    </SectionCard>
  );
}

/** A sale today at the whole property's value; nothing while the value is unknown. */
export function IfSoldToday({ model, value, slab, today }: { model: PropertyModel; value: number; slab: number; today: string }) {
  if (!(value > 0) || !(model.share > 0)) return null;
  const gain = derivedOf(model, `gainIfSold:${slab}:${today}:${value}`, () => propertyGain(model, slab, { date: today, price: value / model.share }));
  if (!gain) return null;
  return (
    <SectionCard title="If sold today" sub="At the latest value, before brokerage: the gain and the tax on it">
      <GainLines gain={gain} />
    </SectionCard>
  );
}

export function SaleForm({
  assetId,
  wholeValue,
  onClose,
  onSaved,
}: {
  assetId: number;
  wholeValue: number;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const today = todayIso();
  const [date, setDate] = useState(today);
  const [price, setPrice] = useState(wholeValue > 0 ? String(Math.round(wholeValue)) : "");
  const [costs, setCosts] = useState("");
  const { busy, error, setError, run } = useSaving();

  const save = async () => {
    const amount = parseAmount(price);
    if (amount === null || !(amount > 0)) return setError("Enter the sale price");
    const costAmount = costs.trim() === "" ? 0 : parseAmount(costs);
    if (costAmount === null) return setError("Enter the selling costs as an amount");
    if (costAmount < 0) return setError("Selling costs can't be negative");
    if (!date || date > today) return setError("Enter the date");
    await run(async () => {
      await recordSale(assetId, { date, price: amount, costs: costAmount });
      onSaved("Sale recorded");
    });
  };

  return (
    <FormDialog
      title="Record sale"
      busy={busy}
      error={error}
      saveLabel="Record sale"
      onSave={save}
      onClose={onClose}
    >
      <Field label="Sold on">
        <DateInput value={date} kind="happened" onChange={setDate} maxError={`Sold on or before today, ${fmtDate(today)}`} required />
      </Field>
      <Field label="Sale price (₹)" hint="For the whole property">
        <TextInput inputMode="decimal" value={price} onChange={(e) => setPrice(e.target.value)} />
      </Field>
      <Field label="Selling costs (₹)" optional hint="Brokerage, legal">
        <TextInput inputMode="decimal" value={costs} onChange={(e) => setCosts(e.target.value)} />
      </Field>
      <p className="text-[13px] text-muted">
        Linked loans should be closed separately (mark them repaid on the Loans page). The property moves to Closed and leaves
        your net worth.
      </p>
    </FormDialog>
  );
}
