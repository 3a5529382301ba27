/** Recording a rent raise and a move-out on one tenancy. */
import { useState } from "react";
import { addRaise, endIncome } from "@/data/incomeWrites";
import { addDays, todayIso } from "@/engines/dates";
import { amountOn, type Income } from "@/engines/income";
import { inr, parseAmount } from "@/engines/money";
import { DateInput, Field, FormDialog, TextInput, useSaving } from "@/ui";
import { signedPct } from "@/engines/signs";
import { proposedRaise } from "./tenancy";

const tenantOf = (rent: Income) => (typeof rent.meta.tenant === "string" && rent.meta.tenant.trim()) || "";

export function RaiseForm({ rent, onClose, onSaved }: { rent: Income; onClose: () => void; onSaved: (message: string) => void }) {
  const today = todayIso();
  const proposal = proposedRaise(rent, today);
  const [from, setFrom] = useState(proposal?.from ?? today);
  const [amount, setAmount] = useState(proposal ? String(proposal.amount) : "");
  const { busy, error, run } = useSaving();
  const before = amountOn(rent, addDays(from || today, -1));
  const typed = parseAmount(amount);

  const [errors, setErrors] = useState<{ from?: string; amount?: string }>({});

  const save = async () => {
    const problems = {
      amount: typed === null || !(typed > 0) ? "Enter the new rent" : undefined,
      from: !from || (rent.start && from <= rent.start) ? "The raise starts after they moved in" : undefined,
    };
    setErrors(problems);
    if (problems.amount || problems.from) return;
    await run(async () => {
      await addRaise(rent.id, from, typed!);
      onSaved("Raise recorded");
    });
  };

  return (
    <FormDialog saveLabel="Save" title={`Raise for ${tenantOf(rent) || "the tenant"}`} busy={busy} error={error} onClose={onClose} onSave={save}>
      <Field label="From" error={errors.from}>
        <DateInput
          value={from}
          kind="ahead"
          min={rent.start ? addDays(rent.start, 1) : undefined}
          minError="The raise starts after they moved in"
          required="The raise starts after they moved in"
          onChange={(v) => {
            setErrors((e) => ({ ...e, from: undefined }));
            setFrom(v);
          }}
        />
      </Field>
      <Field label="New rent (₹)" error={errors.amount}>
        <TextInput
          inputMode="decimal"
          value={amount}
          onChange={(e) => {
            setErrors((er) => ({ ...er, amount: undefined }));
            setAmount(e.target.value);
          }}
        />
      </Field>
      <p className="text-[13px] text-muted">
        {typed !== null && typed > 0 && before > 0
          ? `From ${inr(before)} to ${inr(typed)}: ${signedPct(typed / before - 1)}`
          : `Rent before this: ${inr(before)}`}
      </p>
    </FormDialog>
  );
}

export function MoveOutForm({ rent, onClose, onSaved }: { rent: Income; onClose: () => void; onSaved: (message: string) => void }) {
  const today = todayIso();
  const [date, setDate] = useState(today);
  const { busy, error, run } = useSaving();
  const deposit = Number(rent.meta.deposit) || 0;

  const [dateError, setDateError] = useState<string>();

  const save = async () => {
    if (!date || (rent.start && date < rent.start)) return setDateError("They can't move out before moving in");
    await run(async () => {
      await endIncome(rent.id, date);
      onSaved("Move-out recorded");
    });
  };

  return (
    <FormDialog saveLabel="Save" title={`${tenantOf(rent) || "Tenant"} moved out`} busy={busy} error={error} onClose={onClose} onSave={save}>
      <Field label="Moved out on" error={dateError}>
        <DateInput
          value={date}
          kind="happened"
          min={rent.start ?? undefined}
          minError="They can't move out before moving in"
          required="They can't move out before moving in"
          onChange={(v) => {
            setDateError(undefined);
            setDate(v);
          }}
        />
      </Field>
      <p className="text-[13px] text-muted">
        Rent stops after this date. The months until the next tenant count as empty.
        {deposit > 0 && ` Return the ${inr(deposit)} deposit, less any deductions.`}
      </p>
    </FormDialog>
  );
}
