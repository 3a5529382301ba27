/**
 * Recording what happened to a loan after it was set up: a prepayment, a change of rate, a fee or
 * charge, a payout. Each previews its effect on the schedule before it is saved.
 */
import { useState } from "react";
import { saveLoanList, type LoanList } from "@/data/loanLists";
import { addDays, fmtDate, todayIso } from "@/engines/dates";
import { loanChargeKinds } from "@/engines/loans/kinds";
import { loanSummary } from "@/engines/loans/cost";
import { loanPlan, loanSchedule, outstandingOn, rateOn, type LoanData, type ScheduleRow } from "@/engines/loans/schedule";
import { inr, parseAmount } from "@/engines/money";
import { DateInput, Field, FormDialog, Segmented, Select, TextInput, useConfirm, useSaving } from "@/ui";
import { count } from "@/engines/plural";

type Entry = Record<string, unknown>;

export interface LoanDialogProps {
  assetId: number;
  data: LoanData;
  /** The stored entry being edited, exactly as the loan's data holds it; absent for a new one. */
  entry?: Entry | null;
  onClose: () => void;
  onSaved: (message: string) => void;
}

const totalInterest = (rows: ReadonlyArray<ScheduleRow>) => rows.reduce((s, r) => s + r.interest, 0);
const lastDate = (rows: ReadonlyArray<ScheduleRow>) => (rows.length ? rows[rows.length - 1].date : null);
const monthsApart = (a: string, b: string) => Math.round((Date.parse(b) - Date.parse(a)) / (30.4375 * 86_400_000));
const monthsText = (n: number) => count(n, "month");

/** The loan's data without one stored entry of a list (found by identity, else by content). */
function without(data: LoanData, list: LoanList, entry: Entry | null | undefined): LoanData {
  if (!entry || !Array.isArray(data[list])) return data;
  const items = [...(data[list] as Entry[])];
  let at = items.indexOf(entry);
  if (at < 0) at = items.findIndex((e) => JSON.stringify(e) === JSON.stringify(entry));
  if (at >= 0) items.splice(at, 1);
  return { ...data, [list]: items };
}

function useSave(assetId: number, list: LoanList, entry: Entry | null | undefined, onSaved: (m: string) => void) {
  const confirm = useConfirm();
  const { busy, error, setError, run: saving } = useSaving();
  const run = (next: Entry | null, message: string, fallback?: Entry[], patch?: (d: Entry, l: Entry[]) => Entry) =>
    saving(async () => {
      await saveLoanList(assetId, { list, was: entry ?? null, next, patch }, fallback);
      onSaved(message);
    });
  const remove = async (title: string, message: string, fallback?: Entry[], patch?: (d: Entry, l: Entry[]) => Entry) => {
    if (!(await confirm({ title, confirm: "Delete", danger: true }))) return;
    await run(null, message, fallback, patch);
  };
  return { busy, error, setError, run, remove };
}

type Problems = Partial<Record<string, string>>;

/**
 * Each field's refusal shows under it once Save was pressed, and goes as soon as the field
 * reads right. `ok()` marks the attempt and tells whether every field can be saved.
 */
function useProblems(problems: Problems) {
  const [tried, setTried] = useState(false);
  const shown: Problems = tried ? problems : {};
  const ok = () => {
    setTried(true);
    return !Object.values(problems).some(Boolean);
  };
  return { shown, ok };
}

function Preview({ lines }: { lines: ReadonlyArray<string | null | false> }) {
  const shown = lines.filter((l): l is string => !!l);
  if (!shown.length) return null;
  return (
    <ul className="flex flex-col gap-1 rounded-md bg-soft px-4 py-3 text-[13px] text-ink-2" data-testid="loan-preview">
      {shown.map((l) => (
        <li key={l}>{l}</li>
      ))}
    </ul>
  );
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const numText = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? String(v) : typeof v === "string" ? v : "");

export function PrepaymentForm({ assetId, data, entry, onClose, onSaved }: LoanDialogProps) {
  const today = todayIso();
  const base = without(data, "prepayments", entry);
  const plan = loanPlan(base);
  const first = plan?.payouts[0]?.date ?? "";
  const [date, setDate] = useState(str(entry?.date) || today);
  const [amount, setAmount] = useState(numText(entry?.amount));
  const [effect, setEffect] = useState<"tenure" | "emi">(entry?.effect === "emi" ? "emi" : "tenure");
  const [charge, setCharge] = useState(numText(entry?.charge));
  const save = useSave(assetId, "prepayments", entry, onSaved);

  const owed = date ? outstandingOn({ ...base, outstanding: undefined }, date, "9999-12-31") : 0;
  const value = parseAmount(amount);
  let preview: Array<string | null> = [];
  if (value !== null && value > 0 && date && plan) {
    const before = loanSchedule(base);
    const after = loanSchedule({ ...base, prepayments: [...((base.prepayments as Entry[]) ?? []), { date, amount: value, effect }] });
    const saved = Math.max(0, totalInterest(before) - totalInterest(after));
    const endBefore = lastDate(before);
    const endAfter = lastDate(after);
    preview = [`Saves ${inr(saved)} of interest over the rest of the loan`];
    if (effect === "tenure" && endBefore && endAfter && endAfter < endBefore) {
      preview.push(`Ends ${monthsText(monthsApart(endAfter, endBefore))} sooner, on ${fmtDate(endAfter)}`);
    }
    if (effect === "emi") {
      const was = loanSummary(base, date)?.emi ?? 0;
      const later = after.filter((r) => r.kind === "emi" && r.date > date);
      const now = later[1]?.emi ?? loanSummary({ ...base, prepayments: [...((base.prepayments as Entry[]) ?? []), { date, amount: value, effect }] }, date)?.emi ?? 0;
      preview.push(`EMI goes from ${inr(was)} to ${inr(now)}`);
    }
  }

  const chargeValue = parseAmount(charge);
  const problems: Problems = {};
  if (value === null || !(value > 0)) problems.amount = "Enter the amount you paid";
  if (!date || (first && date < first)) problems.date = "Pick a date after the loan started";
  else if (!problems.amount && value !== null && value > owed + 1) problems.amount = `Only ${inr(owed)} was owed on that date`;
  if (charge.trim() && chargeValue === null) problems.charge = "Enter the charge as an amount";
  else if (chargeValue !== null && chargeValue < 0) problems.charge = "The charge can't be negative";
  const check = useProblems(problems);

  const submit = () => {
    if (!check.ok()) return;
    const next: Entry = { date, amount: value, effect };
    if (chargeValue !== null && chargeValue > 0) next.charge = chargeValue;
    void save.run(next, entry ? "Prepayment updated" : "Prepayment recorded");
  };

  return (
    <FormDialog
      title={entry ? "Edit prepayment" : "Record a prepayment"}
      busy={save.busy}
      error={save.error}
      saveLabel={entry ? "Save changes" : "Record prepayment"}
      onSave={submit}
      onDelete={entry ? () => void save.remove("Delete this prepayment?", "Prepayment deleted") : undefined}
      onClose={onClose}
    >
      <Field label="Paid on" error={check.shown.date}>
        <DateInput value={date} kind="happened" min={first || undefined} minError="Pick a date after the loan started" onChange={setDate} />
      </Field>
      <Field
        label="Amount (₹)"
        error={check.shown.amount}
        hint={value !== null && value >= 1000 ? `= ${inr(value)}` : `Over and above the EMI. ${inr(owed)} owed then`}
      >
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
      </Field>
      <div className="flex flex-col gap-1.5">
        <span className="text-[13px] font-medium text-ink-2">What the bank did with it</span>
        <Segmented
          size="md"
          value={effect}
          onChange={setEffect}
          options={[
            { value: "tenure", label: "Ended the loan sooner" },
            { value: "emi", label: "Lowered the EMI" },
          ]}
        />
      </div>
      <Field
        label="Charge paid (₹)"
        optional
        error={check.shown.charge}
        hint={plan?.floating ? "Floating-rate loans to individuals carry none" : "Fixed-rate loans often charge 2–4%, plus GST"}
      >
        <TextInput inputMode="decimal" value={charge} onChange={(e) => setCharge(e.target.value)} />
      </Field>
      <Preview lines={preview} />
    </FormDialog>
  );
}

export function RateChangeForm({ assetId, data, entry, onClose, onSaved }: LoanDialogProps) {
  const today = todayIso();
  const base = without(data, "rate_changes", entry);
  const plan = loanPlan(base);
  const first = plan?.payouts[0]?.date ?? "";
  const [from, setFrom] = useState(str(entry?.from) || today);
  const [rate, setRate] = useState(numText(entry?.rate));
  const [effect, setEffect] = useState<"tenure" | "emi">(entry?.effect === "emi" ? "emi" : "tenure");
  const [emi, setEmi] = useState(numText(entry?.emi));
  const save = useSave(assetId, "rate_changes", entry, onSaved);

  const typedRate = rate.trim() === "" ? NaN : Number(rate.replace(/,/g, ""));
  const before = plan && from ? rateOn(plan, addDays(from, -1)) : null;
  const typedEmi = parseAmount(emi);
  const nextEntry = (): Entry => {
    const e: Entry = { from, rate: typedRate, effect };
    if (effect === "emi" && typedEmi !== null && typedEmi > 0) e.emi = typedEmi;
    return e;
  };

  let preview: Array<string | null> = [];
  if (plan && from && Number.isFinite(typedRate) && typedRate >= 0) {
    const old = loanSchedule(base);
    const changed = loanSchedule({ ...base, rate_changes: [...((base.rate_changes as Entry[]) ?? []), nextEntry()] });
    const endOld = lastDate(old);
    const endNew = lastDate(changed);
    if (effect === "tenure" || (typedEmi !== null && typedEmi > 0)) {
      if (!endOld || !endNew || endOld === endNew) preview.push("The end date stays where it was");
      else
        preview.push(
          `The loan ends ${monthsText(Math.abs(monthsApart(endOld, endNew)))} ${endNew > endOld ? "later" : "sooner"}, on ${fmtDate(endNew)}`,
        );
    }
    if (effect === "emi") {
      const a = old.find((r) => r.kind === "emi" && r.date > from)?.emi ?? 0;
      const b = changed.find((r) => r.kind === "emi" && r.date > from)?.emi ?? 0;
      preview.push(`EMI goes from ${inr(a)} to ${inr(b)}`);
    }
    const diff = totalInterest(changed) - totalInterest(old);
    preview.push(`Interest over the whole loan ${diff >= 0 ? "rises" : "falls"} by ${inr(Math.abs(diff))}`);
    if (changed.some((r) => r.raised) && !old.some((r) => r.raised)) {
      preview.push("At this rate the old EMI wouldn't cover the interest, so the EMI is raised to finish on time");
    }
  }

  const problems: Problems = {};
  if (!Number.isFinite(typedRate) || typedRate < 0 || typedRate > 40) problems.rate = "Enter the new rate, like 8.25";
  if (!from || (first && from < first)) problems.from = "Pick a date after the loan started";
  if (effect === "emi" && emi.trim() && typedEmi === null) problems.emi = "Enter the new EMI as an amount";
  else if (effect === "emi" && typedEmi !== null && typedEmi < 0) problems.emi = "The new EMI can't be negative";
  const check = useProblems(problems);

  const submit = () => {
    if (!check.ok()) return;
    void save.run(nextEntry(), entry ? "Rate change updated" : "Rate change recorded");
  };

  const points = before !== null && Number.isFinite(typedRate) ? typedRate - before : null;
  return (
    <FormDialog
      title={entry ? "Edit rate change" : "The rate changed"}
      busy={save.busy}
      error={save.error}
      saveLabel={entry ? "Save changes" : "Record rate change"}
      onSave={submit}
      onDelete={entry ? () => void save.remove("Delete this rate change?", "Rate change deleted") : undefined}
      onClose={onClose}
    >
      <Field label="From" error={check.shown.from} hint="EMIs after this date use the new rate">
        <DateInput value={from} kind="ahead" min={first || undefined} minError="Pick a date after the loan started" onChange={setFrom} />
      </Field>
      <Field
        label="New rate (% a year)"
        error={check.shown.rate}
        hint={
          before === null
            ? undefined
            : `${before.toFixed(2)}% before this${points === null ? "" : `: ${points >= 0 ? "+" : "−"}${Math.abs(points).toFixed(2)} points`}`
        }
      >
        <TextInput inputMode="decimal" value={rate} onChange={(e) => setRate(e.target.value)} />
      </Field>
      <div className="flex flex-col gap-1.5">
        <span className="text-[13px] font-medium text-ink-2">What the bank changed</span>
        <Segmented
          size="md"
          value={effect}
          onChange={setEffect}
          options={[
            { value: "tenure", label: "EMI stayed, end date moved" },
            { value: "emi", label: "EMI changed" },
          ]}
        />
      </div>
      {effect === "emi" && (
        <Field label="New EMI (₹)" optional error={check.shown.emi} hint="Leave blank to work it out for the same end date">
          <TextInput inputMode="decimal" value={emi} onChange={(e) => setEmi(e.target.value)} />
        </Field>
      )}
      <Preview lines={preview} />
    </FormDialog>
  );
}

const CHARGE_KINDS = loanChargeKinds.filter((k) => k.value !== "prepayment_charge");

export function ChargeForm({ assetId, data, entry, onClose, onSaved }: LoanDialogProps) {
  const today = todayIso();
  const plan = loanPlan(data);
  const hasCharges = Array.isArray(data.charges) && (data.charges as unknown[]).length > 0;
  const [kind, setKind] = useState(str(entry?.kind) || "processing_fee");
  const [date, setDate] = useState(str(entry?.date) || (!hasCharges && plan ? plan.payouts[0].date : today));
  const [amount, setAmount] = useState(numText(entry?.amount));
  const [financed, setFinanced] = useState(entry?.financed === true);
  const [note, setNote] = useState(str(entry?.note));
  const save = useSave(assetId, "charges", entry, onSaved);
  const value = parseAmount(amount);
  const hint = CHARGE_KINDS.find((k) => k.value === kind)?.hint;

  const problems: Problems = {};
  if (value === null || !(value > 0)) problems.amount = "Enter the amount";
  if (!date) problems.date = "Enter the date";
  const check = useProblems(problems);

  const submit = () => {
    if (!check.ok()) return;
    const next: Entry = { date, kind, amount: value };
    if (financed) next.financed = true;
    if (note.trim()) next.note = note.trim();
    void save.run(next, entry ? "Charge updated" : "Charge added");
  };

  return (
    <FormDialog
      title={entry ? "Edit charge" : "Add a fee or charge"}
      busy={save.busy}
      error={save.error}
      saveLabel={entry ? "Save changes" : "Add charge"}
      onSave={submit}
      onDelete={entry ? () => void save.remove("Delete this charge?", "Charge deleted") : undefined}
      onClose={onClose}
    >
      <Field label="What" hint={hint}>
        <Select
          value={kind}
          onChange={(e) => {
            setKind(e.target.value);
            if (e.target.value !== "insurance") setFinanced(false);
          }}
        >
          {CHARGE_KINDS.map((k) => (
            <option key={k.value} value={k.value}>
              {k.label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Paid on" error={check.shown.date}>
        <DateInput value={date} kind="happened" onChange={setDate} />
      </Field>
      <Field label="Amount (₹)" error={check.shown.amount} hint={value !== null && value >= 1000 ? `= ${inr(value)}` : "Including GST"}>
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
      </Field>
      <label className="flex items-start gap-2 text-[13px] text-ink-2">
        <input type="checkbox" className="mt-0.5" checked={financed} onChange={(e) => setFinanced(e.target.checked)} />
        <span>
          Added to the loan amount, not paid from my pocket
          <span className="block text-muted">Common for a single-premium loan insurance. It is repaid inside the EMIs and earns interest too.</span>
        </span>
      </label>
      <Field label="Note" optional>
        <TextInput value={note} onChange={(e) => setNote(e.target.value)} />
      </Field>
    </FormDialog>
  );
}

export function PayoutForm({ assetId, data, entry, onClose, onSaved }: LoanDialogProps) {
  const today = todayIso();
  const plan = loanPlan(data);
  const stored = Array.isArray(data.disbursals) && (data.disbursals as unknown[]).length > 0 ? (data.disbursals as Entry[]) : null;
  const fallback: Entry[] = stored ?? (plan?.payouts ?? []).map((p) => ({ date: p.date, amount: p.amount }));
  const sanctioned = Number(data.principal) || 0;
  const others = fallback
    .filter((p) => !entry || JSON.stringify(p) !== JSON.stringify(entry))
    .reduce((s, p) => s + (Number(p.amount) || 0), 0);
  const [date, setDate] = useState(str(entry?.date) || today);
  const [amount, setAmount] = useState(numText(entry?.amount));
  const save = useSave(assetId, "disbursals", entry, onSaved);
  const value = parseAmount(amount);

  // Payouts become the stored list: the one-off first payout goes, the disbursal date follows the first.
  const patch = (d: Entry, list: Entry[]) => {
    const next = { ...d };
    delete next.first_payout;
    if (list.length) next.disbursed_on = list[0].date;
    return next;
  };

  const problems: Problems = {};
  if (value === null || !(value > 0)) problems.amount = "Enter the amount paid out";
  else if (others + value > sanctioned + 0.5) {
    problems.amount = `That's more than the ${inr(sanctioned)} sanctioned (${inr(others)} already recorded)`;
  }
  if (!date) problems.date = "Enter the date";
  const check = useProblems(problems);

  const submit = () => {
    if (!check.ok() || value === null) return;
    void save.run({ date, amount: value }, entry ? "Payout updated" : "Payout recorded", fallback, patch);
  };

  const remove = () => {
    if (fallback.length <= 1) return save.setError("A loan needs at least one payout");
    void save.remove("Delete this payout?", "Payout deleted", fallback, patch);
  };

  return (
    <FormDialog
      title={entry ? "Edit payout" : "Record a payout"}
      busy={save.busy}
      error={save.error}
      saveLabel={entry ? "Save changes" : "Record payout"}
      onSave={submit}
      onDelete={entry ? remove : undefined}
      onClose={onClose}
    >
      <Field label="Paid out on" error={check.shown.date}>
        <DateInput value={date} kind="ahead" onChange={setDate} />
      </Field>
      <Field label="Amount (₹)" error={check.shown.amount} hint={`${inr(Math.max(0, sanctioned - others))} of the sanction left`}>
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
      </Field>
      <p className="text-[13px] text-muted">
        The fees paid to the college or the builder straight from the loan count too. A payout dated later can be entered now as expected.
      </p>
    </FormDialog>
  );
}
