/** Dated valuations of a property, with the form that adds or corrects one. */
import { Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { deleteValuation, saveValuation } from "@/data/property";
import { daysBetween, fmtDate, todayIso } from "@/engines/dates";
import { inr, parseAmount } from "@/engines/money";
import { capitalCost, expandEntries, valuationSources, type PropertyModel, type PropertyValueRow } from "@/engines/property";
import { Button, DateInput, Field, FormDialog, NoticeStrip, SectionCard, Select, SignedValue, TextInput, useToast, useSaving, failureToast } from "@/ui";
import { signedPct } from "@/engines/signs";

/** "= ₹85,00,000 for the whole property" once the typed value reads as an amount. */
function wholeHint(text: string): string {
  const amount = parseAmount(text);
  return amount !== null && amount > 0 ? `= ${inr(amount)} for the whole property` : "For the whole property";
}

const STALE_DAYS = 180;

export function ValuationList({
  assetId,
  model,
  valueToday,
  today,
  onDone,
}: {
  assetId: number;
  model: PropertyModel;
  valueToday: number;
  today: string;
  onDone: (message: string) => void;
}) {
  const toast = useToast();
  const [editing, setEditing] = useState<PropertyValueRow | "new" | null>(null);
  const values = [...model.values].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  const lines = derivedOf(model, `entryLines:${today}`, () => expandEntries(model.entries, today));
  const newest = values[0];
  const stale = newest && daysBetween(newest.date, today) > STALE_DAYS && valueToday > 0;

  const remove = async (v: PropertyValueRow) => {
    try {
      await deleteValuation(assetId, v.date);
      onDone("Valuation removed");
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <SectionCard
      title="Value"
      sub="Dated valuations. In between, the value runs straight from one to the next; after the last it stays put."
      action={
        <Button size="sm" variant="outline" onClick={() => setEditing("new")}>
          Update value
        </Button>
      }
    >
      {stale && (
        <div className="px-5 pt-4">
          <NoticeStrip
            action={
              <Button size="sm" variant="primary" onClick={() => setEditing("new")}>
                Update value
              </Button>
            }
          >
            Last valued over six months ago
          </NoticeStrip>
        </div>
      )}
      {values.length === 0 ? (
        <p className="px-5 py-4 text-muted">
          No valuation yet, so it's shown at what it cost. Add a broker quote, the circle rate or a nearby sale.
        </p>
      ) : (
        <ul className="divide-y divide-line" data-testid="valuations">
          {values.map((v) => {
            const cost = capitalCost(lines, v.date);
            return (
              <li key={v.date} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="text-ink">{fmtDate(v.date)}</div>
                  {v.source && <div className="text-[13px] text-muted">{v.source}</div>}
                </div>
                {cost > 0 && (
                  <SignedValue value={v.value / cost - 1}>{signedPct(v.value / cost - 1, 0)}</SignedValue>
                )}
                <span className="num w-28 text-right font-medium text-ink">{inr(v.value)}</span>
                <Button size="sm" variant="ghost" aria-label={`Edit valuation of ${fmtDate(v.date)}`} onClick={() => setEditing(v)}>
                  <Pencil className="size-3.5" aria-hidden />
                </Button>
                <Button size="sm" variant="ghost" aria-label={`Delete valuation of ${fmtDate(v.date)}`} onClick={() => remove(v)}>
                  <Trash2 className="size-3.5" aria-hidden />
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {editing && (
        <ValuationForm
          assetId={assetId}
          valuation={editing === "new" ? null : editing}
          onClose={() => setEditing(null)}
          onSaved={(m) => {
            setEditing(null);
            onDone(m);
          }}
        />
      )}
    </SectionCard>
  );
}

export function ValuationForm({
  assetId,
  valuation,
  onClose,
  onSaved,
}: {
  assetId: number;
  valuation: PropertyValueRow | null;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const today = todayIso();
  const [value, setValue] = useState(valuation ? String(valuation.value) : "");
  const [date, setDate] = useState(valuation?.date ?? today);
  const [source, setSource] = useState(valuation?.source ?? "Own estimate");
  const { busy, error, setError, run } = useSaving();

  const save = async () => {
    const amount = parseAmount(value);
    if (amount === null || !(amount > 0)) return setError("Enter what the whole property is worth");
    if (!date || date > today) return setError("Enter the date");
    await run(async () => {
      await saveValuation({ asset_id: assetId, date, value: amount, source, was: valuation?.date ?? null });
      onSaved("Value updated");
    });
  };

  return (
    <FormDialog
      title={valuation ? "Edit valuation" : "Update value"}
      busy={busy}
      error={error}
      saveLabel={valuation ? "Save changes" : "Save value"}
      onSave={save}
      onClose={onClose}
    >
      <Field
        label="Value (₹)"
        hint={wholeHint(value)}
      >
        <TextInput inputMode="decimal" value={value} onChange={(e) => setValue(e.target.value)} />
      </Field>
      <Field label="Valued on">
        <DateInput value={date} kind="happened" onChange={setDate} required />
      </Field>
      <Field label="Source">
        <Select value={source} onChange={(e) => setSource(e.target.value)}>
          {valuationSources.map((s) => (
            <option key={s}>{s}</option>
          ))}
        </Select>
      </Field>
    </FormDialog>
  );
}
