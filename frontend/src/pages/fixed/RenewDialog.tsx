/** Renews a deposit: the running term goes into its history and a new term starts. */
import { useState } from "react";
import type { ManualRow } from "@/engines/portfolio";
import { Button, DateInput, Field, FormDialog, TextInput, failureText } from "@/ui";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import {
  newMaturity,
  proposedRenewalDate,
  renewalAmounts,
  renewedData,
  renewHints,
  validateRenew,
  type RenewInput,
} from "./depositDialogs";

export function RenewDialog({
  holding,
  onClose,
  onSaved,
  onCompare,
}: {
  holding: ManualRow;
  onClose: () => void;
  onSaved: () => void;
  onCompare?: (from: string) => void;
}) {
  const { asset, data } = holding;
  const [v, setV] = useState<RenewInput>(() => {
    const date = proposedRenewalDate(data);
    const a = renewalAmounts(data, date);
    return { date, received: String(a.received), tds: String(a.tds), amount: String(a.received), rate: String(data.rate ?? ""), maturity: newMaturity(data, date) };
  });
  const [typed, setTyped] = useState<Set<keyof RenewInput>>(new Set());
  const [errors, setErrors] = useState<Partial<Record<keyof RenewInput, string>>>({});
  const [busy, setBusy] = useState(false);
  const hints = renewHints(asset.type, data, v);

  const type = (key: keyof RenewInput, value: string) => {
    setErrors((e) => (e[key] ? { ...e, [key]: undefined } : e));
    setTyped((s) => new Set(s).add(key));
    // Until the new amount is typed, the whole of what was received rolls over.
    setV((old) => ({ ...old, [key]: value, ...(key === "received" && !typed.has("amount") ? { amount: value } : {}) }));
  };
  const changeDate = (date: string) => {
    setErrors((e) => (e.date ? { ...e, date: undefined } : e));
    setV((old) => {
      const next = { ...old, date };
      if (!date) return next;
      const a = renewalAmounts(data, date);
      if (!typed.has("received")) next.received = String(a.received);
      if (!typed.has("tds")) next.tds = String(a.tds);
      if (!typed.has("amount")) next.amount = typed.has("received") ? old.received : String(a.received);
      if (!typed.has("maturity")) next.maturity = newMaturity(data, date);
      return next;
    });
  };

  const save = async () => {
    const found = validateRenew(asset.type, data, v);
    setErrors(found);
    if (Object.keys(found).length) return;
    setBusy(true);
    try {
      await writeAssetData(asset, renewedData(storedData(asset), v), false);
      onSaved();
    } catch (e) {
      setErrors({ date: failureText(e) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      title={`Renew ${asset.name}`}
      busy={busy}
      error={null}
      saveLabel="Renew"
      onSave={save}
      onClose={onClose}
      width={520}
      actions={
        onCompare && (
          <Button variant="ghost" onClick={() => onCompare(String(data.start ?? ""))}>
            Compare paths first
          </Button>
        )
      }
    >
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        <Field label="Renewed on" error={errors.date}>
          <DateInput value={v.date} kind="ahead" onChange={changeDate} invalid={!!errors.date} />
        </Field>
        <Field label={hints.receivedLabel} hint={hints.receivedHint} error={errors.received}>
          <TextInput value={v.received} onChange={(e) => type("received", e.target.value)} className="num" inputMode="decimal" invalid={!!errors.received} />
        </Field>
        <Field label={hints.tdsLabel} hint={hints.tdsHint || undefined} error={errors.tds}>
          <TextInput value={v.tds} onChange={(e) => type("tds", e.target.value)} className="num" inputMode="decimal" invalid={!!errors.tds} />
        </Field>
        <Field label={hints.amountLabel} hint={hints.amountHint || undefined} error={errors.amount}>
          <TextInput value={v.amount} onChange={(e) => type("amount", e.target.value)} className="num" inputMode="decimal" invalid={!!errors.amount} />
        </Field>
        <Field label="New interest rate (% a year)" error={errors.rate}>
          <TextInput value={v.rate} onChange={(e) => type("rate", e.target.value)} className="num" inputMode="decimal" autoFocus invalid={!!errors.rate} />
        </Field>
        <Field label="New maturity on" hint={hints.maturityHint || undefined} error={errors.maturity}>
          <DateInput value={v.maturity} kind="ahead" onChange={(d) => type("maturity", d)} invalid={!!errors.maturity} />
        </Field>
      </div>
    </FormDialog>
  );
}
