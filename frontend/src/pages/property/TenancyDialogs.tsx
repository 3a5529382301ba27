/** Recording a rent raise and a move-out on one tenancy. */
import { useState } from "react";
import { addRaise, endIncome } from "@/data/incomeWrites";
import { addDays, todayIso } from "@/engines/dates";
import { amountOn, type Income } from "@/engines/income";
import { inr, parseAmount } from "@/engines/money";
import { DateInput, Field, FormDialog, TextInput, useSaving } from "@/ui";
import { signedPct } from "./propertyText";
import { proposedRaise } from "./tenancy";

const tenantOf = (rent: Income) => (typeof rent.meta.tenant === "string" && rent.meta.tenant.trim()) || "";

export function RaiseForm({ rent, onClose, onSaved }: { rent: Income; onClose: () => void; onSaved: (message: string) => void }) {
  const today = todayIso();
  const proposal = proposedRaise(rent, today);
  const [from, setFrom] = useState(proposal?.from ?? today);
  const [amount, setAmount] = useState(proposal ? String(proposal.amount) : "");
  const { busy, error, setError, run } = useSaving();
  const before = amountOn(rent, addDays(from || today, -1));
  const typed = parseAmount(amount);

  const save = async () => {
    if (typed === null || !(typed > 0)) return setError("Enter the new rent");
    if (!from || (rent.start && from <= rent.start)) return setError("The raise starts after they moved in");
    await run(async () => {
      await addRaise(rent.id, from, typed);
      onSaved("Raise recorded");
    });
  };

  return (
    <FormDialog saveLabel="Save" title={`Raise for ${tenantOf(rent) || "the tenant"}`} busy={busy} error={error} onClose={onClose} onSave={save}>
      <Field label="From">
        <DateInput value={from} min={rent.start ?? undefined} onChange={setFrom} />
      </Field>
      <Field label="New rent (₹)">
        <TextInput inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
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
  const { busy, error, setError, run } = useSaving();
  const deposit = Number(rent.meta.deposit) || 0;

  const save = async () => {
    if (!date || (rent.start && date < rent.start)) return setError("They can't move out before moving in");
    await run(async () => {
      await endIncome(rent.id, date);
      onSaved("Move-out recorded");
    });
  };

  return (
    <FormDialog saveLabel="Save" title={`${tenantOf(rent) || "Tenant"} moved out`} busy={busy} error={error} onClose={onClose} onSave={save}>
      <Field label="Moved out on">
        <DateInput value={date} min={rent.start ?? undefined} onChange={setDate} />
      </Field>
      <p className="text-[13px] text-muted">
        Rent stops after this date. The months until the next tenant count as empty.
        {deposit > 0 && ` Return the ${inr(deposit)} deposit, less any deductions.`}
      </p>
    </FormDialog>
  );
}
