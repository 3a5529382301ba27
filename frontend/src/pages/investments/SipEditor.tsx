/** Sets up or edits one SIP plan of a fund holding. */
import { useState, type RefObject } from "react";
import { saveSip } from "@/data/sips";
import { addDays, fmtDate, todayIso } from "@/engines/dates";
import { inr, parseAmount } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { instalmentAmount, instalmentDates, SIP_FREQUENCIES, type SipFrequency, type SipPlan } from "@/engines/sips";
import { Button, DateInput, Field, Modal, Select, Switch, TextInput, FormCheckScope, useCheckedSave, failureText } from "@/ui";
import { count } from "@/engines/plural";

/** A plan being set up carries no id. */
export type SipDraft = Omit<SipPlan, "id"> & { id?: number };

const DAYS = Array.from({ length: 28 }, (_, i) => i + 1);

/** The day typed, clamped to 1…28; 1 when it is not a number. */
const clampDay = (v: string) => {
  const n = Math.trunc(Number(v));
  return Number.isFinite(n) && n > 0 ? Math.min(28, n) : 1;
};

export function SipEditor({
  position,
  plan,
  onClose,
  onSaved,
}: {
  position: Position;
  plan: SipDraft;
  onClose: () => void;
  onSaved: (message: string) => void | Promise<void>;
}) {
  const today = todayIso();
  const yesterday = addDays(today, -1);
  const isNew = !plan.id;
  const [amount, setAmount] = useState(plan.amount ? String(plan.amount) : "");
  const [frequency, setFrequency] = useState<SipFrequency>(plan.frequency);
  const [start, setStart] = useState(plan.start);
  const [day, setDay] = useState(String(plan.day || 5));
  const [stepUp, setStepUp] = useState(plan.stepUp ? String(Math.round(plan.stepUp * 1000) / 10) : "");
  const [end, setEnd] = useState(plan.end ?? "");
  const [folio, setFolio] = useState(plan.folio ?? "");
  const [addPast, setAddPast] = useState(true);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const a = parseAmount(amount);
  const step = parseAmount(stepUp);
  const typed = { frequency, day: clampDay(day), start, end: end || null, amount: a ?? 0, stepUp: (step ?? 0) / 100 };
  const past = isNew && start < today && a ? instalmentDates(typed, start, yesterday) : [];
  const pastTotal = past.reduce((s, d) => s + instalmentAmount(typed, d), 0);
  const adding = past.length > 0 && addPast;

  const save = async () => {
    if (busy) return;
    if (!a || a <= 0) return setError("Enter the SIP amount");
    if (end && end < start) return setError("The SIP can't end before its first instalment");
    if (stepUp.trim() && step === null) return setError("Enter the step-up as a number");
    setError("");
    setBusy(true);
    try {
      await saveSip({
        id: plan.id ?? null,
        instrumentId: position.instrument.id,
        memberId: position.memberId,
        folio: folio.trim() || null,
        amount: a,
        frequency,
        day: clampDay(day),
        start,
        end: end || null,
        status: plan.status ?? "active",
        stepUp: (step ?? 0) / 100,
        generatedThrough: isNew ? (start < today && addPast ? null : yesterday) : plan.generatedThrough,
      });
      await onSaved(isNew ? (start < today && adding ? "SIP set up · past instalments are being added" : "SIP set up") : "SIP updated");
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const checked = useCheckedSave(save);
  return (
    <Modal
      open
      onClose={onClose}
      title={isNew ? "Set up a SIP" : "Edit SIP"}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" loading={busy} onClick={checked.save}>
            {isNew ? "Set up SIP" : "Save changes"}
          </Button>
        </>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <form
        ref={checked.root as RefObject<HTMLFormElement | null>}
        className="grid grid-cols-2 gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          checked.save();
        }}
      >
        <Field label="Amount (₹)">
          <TextInput autoFocus inputMode="decimal" placeholder="10,000" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </Field>
        <Field label="How often">
          <Select value={frequency} onChange={(e) => setFrequency(e.target.value as SipFrequency)}>
            {SIP_FREQUENCIES.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={isNew ? "First instalment on" : "Started on"}>
          <DateInput
            value={start}
            kind="ahead"
            onChange={(d) => {
              const next = d || today;
              setStart(next);
              if (isNew && frequency !== "weekly") setDay(String(Math.min(28, Number(next.slice(8, 10)))));
            }}
          />
        </Field>
        {frequency !== "weekly" && (
          <Field label="Day of the month">
            <Select value={day} onChange={(e) => setDay(e.target.value)}>
              {DAYS.map((d) => (
                <option key={d} value={String(d)}>
                  {d}
                </option>
              ))}
            </Select>
          </Field>
        )}
        <Field label="Step-up each year (%)" optional hint="10 means each year's instalment is 10% more.">
          <TextInput inputMode="decimal" placeholder="0" value={stepUp} onChange={(e) => setStepUp(e.target.value)} />
        </Field>
        <Field label="Ends on" optional>
          <DateInput value={end} kind="ahead" min={start} minError="The SIP can't end before its first instalment" onChange={setEnd} />
        </Field>
        <Field label="Folio number" optional>
          <TextInput value={folio} onChange={(e) => setFolio(e.target.value)} />
        </Field>
        {past.length > 0 && (
          <div className="col-span-2 flex items-start gap-3 rounded-md bg-soft px-3 py-2.5 text-[13px]">
            <Switch checked={addPast} onChange={setAddPast} label="Add past instalments" />
            <div>
              <div className="font-medium text-ink">
                Add the {count(past.length, "instalment")} since {fmtDate(start)} ({inr(pastTotal)})
              </div>
              <div className="text-muted">
                Each at that day's NAV. Any already in your ledger from a CAS or entered by hand are skipped. Turn off if they're all recorded
                already.
              </div>
            </div>
          </div>
        )}
        {!isNew && <p className="col-span-2 text-[13px] text-muted">Changes apply to instalments from now on; ones already added stay as they are.</p>}
        {error && (
          <p role="alert" className="col-span-2 text-[13px] text-loss">
            {error}
          </p>
        )}
        <button type="submit" hidden />
      </form>
      </FormCheckScope>
    </Modal>
  );
}
