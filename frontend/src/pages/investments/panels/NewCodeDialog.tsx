/** A new trading code for a share whose old one has no prices: checked with the quotes service before it is used. */
import { useState } from "react";
import { setSymbolManually } from "@/data/corporateActions";
import { market } from "@/data/market";
import { refreshPrices } from "@/data/priceRefresh";
import { quoteCode } from "@/engines/holdingNotices";
import { Field, FormDialog, TextInput, useToast, failureText } from "@/ui";

/** Where a family can check an exchange code; shown as text, never opened from data. */
const EXCHANGE_SITE = "nseindia.com";

export function NewCodeDialog({
  instrument,
  onClose,
  onSaved,
}: {
  instrument: { id: number; name: string; symbol: string | null; data?: unknown };
  onClose: () => void;
  onSaved: () => void | Promise<void>;
}) {
  const toast = useToast();
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const { code, valid } = quoteCode(text);
  const malformed = !!code && !valid;

  const submit = async () => {
    if (!valid || busy) return;
    setBusy(true);
    setError(null);
    try {
      const [reply] = await market.quotes([code]);
      if (!reply || reply.price === null || reply.price === undefined) {
        setError(`Yahoo has no price for ${code} either. Check the code on ${EXCHANGE_SITE}.`);
        return;
      }
      await setSymbolManually({ ...instrument, data: (instrument.data ?? null) as string | null }, code);
      toast(`${instrument.name} now uses ${code}`);
      await onSaved();
      void refreshPrices().catch(() => undefined);
      onClose();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      title={`New trading code for ${instrument.name}`}
      busy={busy}
      error={null}
      saveLabel={`Use ${code || "code"}`}
      saveDisabled={!valid}
      onSave={() => void submit()}
      onClose={onClose}
      width={460}
    >
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field
          label="NSE code (or a Yahoo code)"
          hint={`Was ${instrument.symbol ?? "—"}. An NSE code like TMPV becomes TMPV.NS; the old code stays in the holding's history.`}
          error={malformed ? "Use letters, digits and . ^ = & - only, up to 30 characters" : error}
        >
          <TextInput autoFocus placeholder="TMPV" value={text} onChange={(e) => { setText(e.target.value); setError(null); }} />
        </Field>
      </form>
    </FormDialog>
  );
}
