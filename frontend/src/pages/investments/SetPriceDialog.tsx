/** A price of one day typed by hand, for unlisted holdings or when no quote comes. */
import { useState, type RefObject } from "react";
import { setManualPrice } from "@/data/records";
import { todayIso } from "@/engines/dates";
import { parseAmount } from "@/engines/money";
import { Button, DateInput, Field, Modal, TextInput, FormCheckScope, useCheckedSave, failureText } from "@/ui";
import { lookedUpPrice, PriceHint, usePriceOnDate } from "./PriceHint";

export function SetPriceDialog({ instrumentId, onClose, onSaved }: { instrumentId: number; onClose: () => void; onSaved: () => void | Promise<void> }) {
  const today = todayIso();
  const [date, setDate] = useState(today);
  const [typedPrice, setPrice] = useState("");
  const [typed, setTyped] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const lookup = usePriceOnDate(instrumentId, date);

  // Until typed, the box holds the price looked up for the chosen day, or nothing when there is none.
  const looked = lookedUpPrice(lookup, date);
  const price = typed ? typedPrice : looked !== null ? String(looked) : "";

  const save = async () => {
    if (busy) return;
    const p = parseAmount(price);
    if (!p) return setError("Enter the price per unit");
    if (p < 0) return setError("Price per unit can't be negative");
    setError("");
    setBusy(true);
    try {
      await setManualPrice(instrumentId, date, p);
      await onSaved();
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
      title="Set price manually"
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" loading={busy} onClick={checked.save}>
            Save
          </Button>
        </>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <form
        ref={checked.root as RefObject<HTMLFormElement | null>}
        className="flex flex-col gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          checked.save();
        }}
      >
        <p className="text-[13px] text-muted">
          For unlisted holdings or when a quote isn't available. The next automatic refresh with a newer date replaces it.
        </p>
        <Field label="Price on">
          <DateInput value={date} kind="happened" onChange={(d) => setDate(d || today)} />
        </Field>
        <Field label="Price per unit" error={error || undefined} hint={<PriceHint lookup={lookup} date={date} />}>
          <TextInput
            autoFocus
            inputMode="decimal"
            value={price}
            onChange={(e) => {
              setPrice(e.target.value);
              setTyped(true);
              setError("");
            }}
          />
        </Field>
        <button type="submit" hidden />
      </form>
      </FormCheckScope>
    </Modal>
  );
}
