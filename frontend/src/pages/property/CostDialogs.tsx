/** Adding or editing a cost, correcting one month of a recurring cost, and changing or stopping it. */
import { Plus, X } from "lucide-react";
import { useState } from "react";
import { addEntryChange, deleteEntry, saveEntry, setEntryOverride, stopEntry } from "@/data/property";
import { fmtDate, fmtMonth, todayIso } from "@/engines/dates";
import { inr, parseAmount } from "@/engines/money";
import { entryAmountOn, expandEntries, propertyEntryKinds, type PropertyEntry } from "@/engines/property";
import { Button, DateInput, Field, FormDialog, Select, TextInput, useConfirm, useSaving, failureText } from "@/ui";
import { changesToSave, costSavedText, entriesNote, kindLabel, type ChangeDraft } from "./costLedger";
import { amountHint, COST_FREQUENCIES, COST_FREQUENCY_WORDS } from "./propertyText";
import { signedPct } from "@/engines/signs";

export interface CostPreset {
  kind: string;
  date: string;
  frequency: string;
}

const capitalKinds = propertyEntryKinds.filter((k) => k.group === "capital");
const runningKinds = propertyEntryKinds.filter((k) => k.group === "running");
const isRunning = (kind: string) => runningKinds.some((k) => k.value === kind);

export function CostForm({
  assetId,
  entry,
  preset,
  onClose,
  onSaved,
}: {
  assetId: number;
  entry: PropertyEntry | null;
  preset?: CostPreset;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const confirm = useConfirm();
  const today = todayIso();
  const [kind, setKind] = useState(entry?.kind ?? preset?.kind ?? "maintenance");
  const [frequency, setFrequency] = useState(entry ? (entry.frequency ?? "") : (preset?.frequency ?? ""));
  const [date, setDate] = useState(entry?.date ?? preset?.date ?? today);
  const [amount, setAmount] = useState(entry ? String(entry.amount) : "");
  const [until, setUntil] = useState(entry?.end_date ?? "");
  const [note, setNote] = useState(entry?.note ?? "");
  const [changes, setChanges] = useState<ChangeDraft[]>(
    entry?.data.changes.map((c) => ({ from: c.from, amount: String(c.amount) })) ?? [],
  );
  const { busy, error, setError, run } = useSaving();

  const upkeep = isRunning(kind);
  const recurring = upkeep && !!frequency;
  const hint = propertyEntryKinds.find((k) => k.value === kind && "hint" in k) as { hint?: string } | undefined;
  const parsed = parseAmount(amount);
  const count =
    recurring && parsed && parsed > 0 && date
      ? expandEntries(
          [
            {
              id: 0,
              asset_id: assetId,
              date,
              kind,
              amount: parsed,
              frequency,
              end_date: until || null,
              note: null,
              data: { changes: changesToSave(changes), overrides: entry?.data.overrides ?? {} },
            },
          ],
          today,
        ).length
      : null;

  const save = async () => {
    if (parsed === null || !(parsed > 0)) return setError("Enter the amount");
    if (!date) return setError("Enter the date");
    // A change row is saved only when whole; half a row would otherwise vanish without a word.
    if (recurring) {
      const half = changes.find((c) => (c.from || c.amount.trim()) && (!c.from || !((parseAmount(c.amount) ?? 0) > 0)));
      if (half) return setError(half.from ? "Enter the new amount of each change" : "Enter the date of each change");
    }
    await run(async () => {
      await saveEntry({
        id: entry?.id ?? null,
        asset_id: assetId,
        date,
        kind,
        amount: parsed,
        frequency: upkeep ? frequency || null : null,
        end_date: recurring ? until || null : null,
        note: note.trim() || null,
        data: recurring ? { changes: changesToSave(changes), overrides: entry?.data.overrides ?? {} } : undefined,
      });
      onSaved(costSavedText(!!entry, recurring, date, today));
    });
  };

  const remove = async () => {
    if (!entry) return;
    const ok = await confirm({
      title: "Delete this cost?",
      body: entry.frequency ? "Every month it filled in goes too." : undefined,
      confirm: "Delete",
      danger: true,
    });
    if (!ok) return;
    try {
      await deleteEntry(entry.id, entry.asset_id);
      onSaved("Cost deleted");
    } catch (e) {
      setError(failureText(e));
    }
  };

  return (
    <FormDialog
      title={entry ? "Edit cost" : "Add cost"}
      busy={busy}
      error={error}
      saveLabel={entry ? "Save changes" : recurring ? "Set up" : "Add cost"}
      onSave={save}
      onClose={onClose}
      actions={
        entry && (
          <Button variant="ghost" className="mr-auto text-loss" onClick={remove}>
            Delete
          </Button>
        )
      }
    >
      <Field label="What" hint={hint?.hint}>
        <Select value={kind} onChange={(e) => setKind(e.target.value)}>
          <optgroup label="Buying & building (adds to the cost for capital gains)">
            {capitalKinds.map((k) => (
              <option key={k.value} value={k.value}>
                {k.label}
              </option>
            ))}
          </optgroup>
          <optgroup label="Upkeep">
            {runningKinds.map((k) => (
              <option key={k.value} value={k.value}>
                {k.label}
              </option>
            ))}
          </optgroup>
        </Select>
      </Field>
      {upkeep && (
        <Field label="How often">
          <Select value={frequency} onChange={(e) => setFrequency(e.target.value)}>
            {COST_FREQUENCIES.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </Select>
        </Field>
      )}
      <Field label={recurring ? "First due on" : "Date"}>
        <DateInput value={date} kind={recurring ? "ahead" : "happened"} onChange={setDate} required />
      </Field>
      <Field label={recurring ? "Amount each time (₹)" : "Amount (₹)"} hint={amountHint(amount, "For the whole property")}>
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
      </Field>
      {recurring && (
        <>
          <Field label="Until" optional hint="Leave blank while it continues">
            <DateInput value={until} kind="ahead" min={date || undefined} onChange={setUntil} />
          </Field>
          <div className="flex flex-col gap-2">
            <div className="text-[13px] font-medium text-ink-2">Amount changes</div>
            {changes.length === 0 && (
              <p className="text-[13px] text-muted">The amount stays the same until you add a change (the society raised maintenance, say).</p>
            )}
            {changes.map((c, i) => (
              <div key={i} className="grid grid-cols-[1fr_1fr_auto] items-end gap-2">
                <Field label="Changes from">
                  <DateInput
                    value={c.from}
                    kind="ahead"
                    min={date || undefined}
                    onChange={(v) => setChanges(changes.map((x, j) => (j === i ? { ...x, from: v } : x)))}
                  />
                </Field>
                <Field label="New amount">
                  <TextInput
                    inputMode="decimal"
                    value={c.amount}
                    onChange={(e) => setChanges(changes.map((x, j) => (j === i ? { ...x, amount: e.target.value } : x)))}
                  />
                </Field>
                <Button size="sm" variant="ghost" aria-label="Remove change" className="mb-1" onClick={() => setChanges(changes.filter((_, j) => j !== i))}>
                  <X className="size-3.5" aria-hidden />
                </Button>
              </div>
            ))}
            <div>
              <Button size="sm" variant="outline" onClick={() => setChanges([...changes, { from: "", amount: "" }])}>
                <Plus className="size-3.5" aria-hidden />
                Add change
              </Button>
            </div>
            {count !== null && <p className="text-[13px] text-muted">{entriesNote(count)}</p>}
          </div>
        </>
      )}
      <Field label="Note" optional>
        <TextInput
          value={note}
          placeholder={kind === "construction" ? "Foundation, slab, finishing…" : kind === "maintenance" ? "Society name" : undefined}
          onChange={(e) => setNote(e.target.value)}
        />
      </Field>
    </FormDialog>
  );
}

export function MonthCorrection({
  entry,
  date,
  onClose,
  onSaved,
}: {
  entry: PropertyEntry;
  date: string;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const month = date.slice(0, 7);
  const regular = entryAmountOn(entry, date);
  const hasOverride = Object.prototype.hasOwnProperty.call(entry.data.overrides, month);
  const override = hasOverride ? entry.data.overrides[month] : null;
  const [amount, setAmount] = useState(String(override !== null && override !== 0 ? override : regular));
  const { busy, error, setError, run: saving } = useSaving();

  const run = (value: number | null, message: string) =>
    saving(async () => {
      await setEntryOverride(entry, month, value);
      onSaved(message);
    });

  const save = () => {
    const parsed = parseAmount(amount);
    if (parsed === null || !(parsed > 0)) return setError("Enter the amount");
    void run(parsed, "Month corrected");
  };

  return (
    <FormDialog
      title={`${kindLabel(entry.kind)} · ${fmtMonth(month)}`}
      busy={busy}
      error={error}
      saveLabel="Save"
      onSave={save}
      onClose={onClose}
      cancel={false}
      actions={
        <>
          {hasOverride && (
            <Button variant="ghost" disabled={busy} onClick={() => run(null, "Back to the regular amount")}>
              Use regular {inr(regular)}
            </Button>
          )}
          {override !== 0 && (
            <Button variant="ghost" disabled={busy} onClick={() => run(0, "Month skipped")}>
              Skip this month
            </Button>
          )}
        </>
      }
    >
      <Field label="Paid this time (₹)" hint={`Regular amount: ${inr(regular)}`}>
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
      </Field>
      <p className="text-[13px] text-muted">Changes only {fmtMonth(month)}. To change it from now on, use Change amount instead.</p>
    </FormDialog>
  );
}

export function ChangeOrStop({
  entry,
  mode,
  today,
  onClose,
  onSaved,
}: {
  entry: PropertyEntry;
  mode: "change" | "stop";
  today: string;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const label = kindLabel(entry.kind);
  const [date, setDate] = useState(today);
  const [amount, setAmount] = useState("");
  const { busy, error, setError, run } = useSaving();
  const now = entryAmountOn(entry, today);
  const words = COST_FREQUENCY_WORDS[entry.frequency ?? ""] ?? "";
  const parsed = parseAmount(amount);
  const first = entry.date ?? "";

  const save = async () => {
    if (!date || date < first) return setError(`Pick a date after ${fmtDate(first)}`);
    if (mode === "change" && (parsed === null || !(parsed > 0))) return setError("Enter the new amount");
    await run(async () => {
      if (mode === "stop") {
        await stopEntry(entry, date);
        onSaved(`${label} stopped`);
      } else {
        await addEntryChange(entry, date, parsed!);
        onSaved(date < today ? "Changed: past months updated" : "Change saved");
      }
    });
  };

  return (
    <FormDialog
      title={`${mode === "change" ? "Change" : "Stop"} ${label.toLowerCase()}`}
      busy={busy}
      error={error}
      saveLabel="Save"
      onSave={save}
      onClose={onClose}
    >
      <Field label={mode === "change" ? "From" : "Last paid on or before"}>
        <DateInput
          value={date}
          kind="ahead"
          min={first || undefined}
          minError={`Pick a date after ${fmtDate(first)}`}
          required={`Pick a date after ${fmtDate(first)}`}
          onChange={setDate}
        />
      </Field>
      {mode === "change" && (
        <Field
          label="New amount (₹)"
          hint={parsed !== null && parsed > 0 && now > 0 ? `${signedPct(parsed / now - 1)} on ${inr(now)}` : `Now ${inr(now)} ${words}`}
        >
          <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </Field>
      )}
      <p className="text-[13px] text-muted">
        {mode === "change"
          ? "Every due date from then on uses the new amount, including past ones."
          : "Nothing is added after this date. The months already paid stay."}
      </p>
    </FormDialog>
  );
}
