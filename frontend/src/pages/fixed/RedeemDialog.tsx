/** Marks a deposit redeemed: it leaves net worth but keeps its history and final return. */
import { useState } from "react";
import type { ManualRow } from "@/engines/portfolio";
import { Button, DateInput, Field, FormDialog, TextInput, failureText } from "@/ui";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import { depositWords, proposedRedeemDate, redeemAmount, redeemedData, redeemHint, validateRedeem } from "./depositDialogs";

export function RedeemDialog({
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
  const [date, setDate] = useState(() => proposedRedeemDate(data));
  const [amount, setAmount] = useState(() => String(redeemAmount(data, date)));
  const [typed, setTyped] = useState(false);
  const [errors, setErrors] = useState<{ date?: string; amount?: string }>({});
  const [busy, setBusy] = useState(false);

  const save = async () => {
    const found = validateRedeem(asset.type, data, date, amount);
    setErrors(found);
    if (found.date || found.amount) return;
    setBusy(true);
    try {
      await writeAssetData(asset, redeemedData(storedData(asset), date, amount), true);
      onSaved();
    } catch (e) {
      setErrors({ date: failureText(e) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      title={`Redeem ${asset.name}`}
      busy={busy}
      error={null}
      saveLabel="Mark redeemed"
      onSave={save}
      onClose={onClose}
      width={460}
      actions={
        onCompare && (
          <Button variant="ghost" onClick={() => onCompare(String(data.start ?? ""))}>
            Compare paths first
          </Button>
        )
      }
    >
      <p className="text-ink-2">It leaves your net worth but keeps its history and final return.</p>
      <Field label="Redeemed on" error={errors.date}>
        <DateInput
          value={date}
          kind="happened"
          min={String(data.start ?? "") || undefined}
          minError={`Can't be before the ${depositWords(asset.type).word} started`}
          onChange={(d) => {
            setErrors((e) => ({ ...e, date: undefined }));
            setDate(d);
            if (!typed && d) setAmount(String(redeemAmount(data, d)));
          }}
          invalid={!!errors.date}
        />
      </Field>
      <Field label="Amount received (₹)" hint={redeemHint(asset.type, data, date) || undefined} error={errors.amount}>
        <TextInput
          value={amount}
          onChange={(e) => {
            setErrors((er) => ({ ...er, amount: undefined }));
            setTyped(true);
            setAmount(e.target.value);
          }}
          className="num"
          inputMode="decimal"
          invalid={!!errors.amount}
        />
      </Field>
    </FormDialog>
  );
}
