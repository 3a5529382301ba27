import { Plus, X } from "lucide-react";
import { useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { deleteIncome, saveIncome, type MemberRow } from "@/data/records";
import { INCOME_FREQUENCIES, INCOME_KINDS } from "@/engines/income";
import { PropertyPicker } from "@/pages/assets/PropertyPicker";
import { Button, DateInput, Field, FormDialog, Select, TextInput, useConfirm, useToast, failureText } from "@/ui";
import { draftOf, incomeToSave, type IncomeDraft, type IncomeSource, type IncomeTemplate } from "./incomeForm";

export type { IncomeSource, IncomeTemplate };

/** Adds, edits or deletes one income row; the row keeps every key of its document it does not edit. */
export function IncomeEditor({
  initial,
  members,
  onClose,
}: {
  initial: IncomeSource | IncomeTemplate;
  members: ReadonlyArray<Pick<MemberRow, "id" | "name">>;
  onClose: () => void;
}) {
  const [d, setDraft] = useState<IncomeDraft>(() => draftOf(initial));
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const confirm = useConfirm();
  // A change may fix what the last save refused; the next save checks everything again.
  const set = (patch: Partial<IncomeDraft>) => {
    setError("");
    setDraft((old) => ({ ...old, ...patch }));
  };
  const once = d.frequency === "once";
  const editing = d.id !== null;

  const save = async () => {
    const result = incomeToSave(d);
    if ("error" in result) return setError(result.error);
    setBusy(true);
    try {
      await saveIncome(result.row);
      await invalidate();
      toast(editing ? "Income updated" : "Income added");
      onClose();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    if (d.id === null) return;
    const ok = await confirm({
      title: `Delete ${d.name}?`,
      body: "Its months disappear from Cash flow. Your investments aren't affected.",
      confirm: "Delete",
      danger: true,
    });
    if (!ok) return;
    setBusy(true);
    try {
      await deleteIncome(d.id);
      await invalidate();
      onClose();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const setRaise = (i: number, patch: Partial<IncomeDraft["raises"][number]>) =>
    set({ raises: d.raises.map((r, j) => (j === i ? { ...r, ...patch } : r)) });

  return (
    <FormDialog
      title={editing ? `Edit ${d.name}` : "Add income"}
      busy={busy}
      error={error}
      saveLabel={editing ? "Save changes" : "Add income"}
      onSave={save}
      onDelete={editing ? remove : undefined}
      onClose={onClose}
    >
      <form
        className="flex flex-col gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <Field label="Name">
          <TextInput autoFocus value={d.name} placeholder="Infosys salary, Flat rent · Pune" onChange={(e) => set({ name: e.target.value })} />
        </Field>
        <div className="grid grid-cols-2 gap-4">
          <Field label="Belongs to">
            <Select value={d.memberId === null ? "" : String(d.memberId)} onChange={(e) => set({ memberId: e.target.value ? Number(e.target.value) : null })}>
              {members.map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
              <option value="">Joint (whole family)</option>
            </Select>
          </Field>
          <Field label="Kind">
            <Select
              value={d.kind}
              onChange={(e) => set(e.target.value === "bonus" ? { kind: "bonus", frequency: "once" } : { kind: e.target.value })}
            >
              {INCOME_KINDS.map((k) => (
                <option key={k.value} value={k.value}>
                  {k.label}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        {d.kind === "rent" && (
          <Field label="From property" hint="Counts as this property's rent, and in its tax">
            <PropertyPicker value={d.propertyId} onChange={(id) => set({ propertyId: id ? Number(id) : null })} />
          </Field>
        )}
        <div className="grid grid-cols-2 gap-4">
          <Field label={once ? "Amount received (₹)" : "Take-home amount (₹)"} hint={once ? undefined : "What reaches your bank, per payment"}>
            <TextInput inputMode="decimal" value={d.amount} placeholder="1,85,000" onChange={(e) => set({ amount: e.target.value })} />
          </Field>
          <Field label="How often">
            <Select value={d.frequency} onChange={(e) => set({ frequency: e.target.value })}>
              {INCOME_FREQUENCIES.map((f) => (
                <option key={f.value} value={f.value}>
                  {f.label}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        <div className="grid grid-cols-2 gap-4">
          <Field label={once ? "Received on" : "First payment on"}>
            <DateInput
              value={d.start}
              kind={once ? "happened" : "ahead"}
              required={once ? "Enter the date it was received." : "Enter when it started."}
              onChange={(start) => set({ start })}
            />
          </Field>
          {!once && (
            <Field label="Ended on" optional hint="Leave blank while it continues">
              <DateInput
                value={d.end}
                kind="ahead"
                min={d.start || undefined}
                minError="It can't end before the first payment."
                onChange={(end) => set({ end })}
              />
            </Field>
          )}
        </div>
        {!once && (
          <section className="flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <h3 className="text-[13px] font-semibold text-ink">Raises</h3>
              <Button variant="ghost" type="button" onClick={() => set({ raises: [...d.raises, { from: "", amount: "" }] })}>
                <Plus aria-hidden className="size-4" /> Add raise
              </Button>
            </div>
            {d.raises.length === 0 && <p className="text-[13px] text-muted">The amount stays the same until you add a raise.</p>}
            {d.raises.map((r, i) => (
              <div key={i} className="grid grid-cols-[1fr_1fr_auto] items-end gap-3">
                <Field label="Raise from">
                  <DateInput
                    value={r.from}
                    kind="ahead"
                    min={d.start || undefined}
                    minError="A raise can't start before the first payment."
                    onChange={(from) => setRaise(i, { from })}
                  />
                </Field>
                <Field label="New amount">
                  <TextInput inputMode="decimal" value={r.amount} onChange={(e) => setRaise(i, { amount: e.target.value })} />
                </Field>
                <Button variant="ghost" type="button" aria-label="Remove raise" onClick={() => set({ raises: d.raises.filter((_, j) => j !== i) })}>
                  <X aria-hidden className="size-4" />
                </Button>
              </div>
            ))}
          </section>
        )}
        <button type="submit" hidden />
      </form>
    </FormDialog>
  );
}
