/**
 * The generic close of a holding (withdrawn, ended, sold, repaid): it leaves
 * net worth but keeps its history, and can be reopened.
 */
import { useState, type RefObject } from "react";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { todayIso } from "@/engines/dates";
import { parseAmount } from "@/engines/money";
import { Button, DateInput, Field, FormCheckScope, Modal, TextInput, useCheckedSave, failureText } from "@/ui";
import type { EditableAsset } from "./AssetEditor";
import { storedData, writeAssetData } from "./writeAsset";

export interface ClosableHolding {
  asset: EditableAsset;
  value: number;
  maturity: string | null;
}

export function CloseDialog({ holding, onClose, onSaved }: { holding: ClosableHolding; onClose: () => void; onSaved: () => void }) {
  const t = ASSET_TYPE_BY_KEY[holding.asset.type];
  const close = t?.close;
  const today = todayIso();
  const [date, setDate] = useState(holding.maturity && holding.maturity < today ? holding.maturity : today);
  const [amount, setAmount] = useState(close?.amount && !t?.liability ? String(Math.round(holding.value)) : "");
  const [errors, setErrors] = useState<{ date?: string; amount?: string }>({});
  const [failure, setFailure] = useState("");
  const [busy, setBusy] = useState(false);
  const checked = useCheckedSave(() => save());
  if (!close) return null;
  const done = close.done.toLowerCase();

  const save = async () => {
    const typed = amount.trim();
    const n = typed ? parseAmount(typed) : 0;
    const found = {
      date: date ? undefined : "Enter the date",
      amount: n === null ? "Enter the amount as a number" : n < 0 ? `${close.amount} can't be negative` : undefined,
    };
    setErrors(found);
    if (found.date || found.amount) return;
    setBusy(true);
    try {
      const data = { ...storedData(holding.asset), closed: { date, amount: close.amount ? (n ?? 0) : 0, how: close.done } };
      await writeAssetData(holding.asset, data, true);
      onSaved();
    } catch (e) {
      setFailure(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal
      open
      onClose={onClose}
      title={`${close.action}: ${holding.asset.name}`}
      width={460}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" onClick={checked.save} disabled={busy}>
            {close.action}
          </Button>
        </>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <div ref={checked.root} className="flex flex-col gap-4">
        <p className="text-ink-2">
          It moves to the {done} list and stops counting in your net worth. Its history stays, and you can reopen it.
        </p>
        <Field label={`${close.done} on`} error={errors.date}>
          <DateInput
            value={date}
            onChange={(v) => {
              setErrors((e) => ({ ...e, date: undefined }));
              setDate(v);
            }}
            kind="happened"
            required
            invalid={!!errors.date}
          />
        </Field>
        {close.amount && (
          <Field label={`${close.amount} (₹)`} optional hint="Counts as money taken out" error={errors.amount}>
            <TextInput
              value={amount}
              onChange={(e) => {
                setErrors((er) => ({ ...er, amount: undefined }));
                setAmount(e.target.value);
              }}
              inputMode="decimal"
              className="num"
              invalid={!!errors.amount}
            />
          </Field>
        )}
        {failure && (
          <p role="alert" className="text-[13px] text-loss">
            {failure}
          </p>
        )}
      </div>
      </FormCheckScope>
    </Modal>
  );
}
