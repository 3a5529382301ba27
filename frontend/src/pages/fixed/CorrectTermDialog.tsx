/** Corrects what was entered for a past term of an FD, or undoes its last renewal. */
import { useState } from "react";
import { correctTerm, depositTerms, payoutTds, tdsPolicy, undoRenewal } from "@/engines/deposits";
import { todayIso } from "@/engines/dates";
import { readNumber } from "@/engines/catalog";
import { fmtDate } from "@/engines/dates";
import { inr, parseAmount } from "@/engines/money";
import type { ManualRow } from "@/engines/portfolio";
import { Button, DateInput, Field, FormDialog, TextInput, useConfirm, failureText } from "@/ui";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function CorrectTermDialog({
  holding,
  index,
  onClose,
  onSaved,
}: {
  holding: ManualRow;
  index: number;
  onClose: () => void;
  onSaved: (message: string) => void;
}) {
  const { asset, data } = holding;
  const confirm = useConfirm();
  const terms = depositTerms(data, todayIso());
  const term = terms[index];
  const payout = term?.payout === "payout";
  const stored = storedData(asset);
  const pastCount = Array.isArray(stored.history) ? stored.history.length : 0;
  const closed = Number(asset.is_closed) === 1 || asset.is_closed === true;
  const [v, setV] = useState(() => {
    const tds = payout ? readNumber((stored.history as Record<string, unknown>[] | undefined)?.[index]?.tds) : (term?.tds ?? 0);
    return {
      principal: String(readNumber(term?.principal)),
      rate: String(readNumber(term?.rate)),
      start: str(term?.start),
      maturity: str(term?.maturity),
      renewed_on: str(term?.renewed_on) || str(terms[index + 1]?.start),
      received: String(Math.round(readNumber(term?.maturity_value) - tds)),
      tds: String(Math.round(tds * 100) / 100),
    };
  });
  const [failure, setFailure] = useState("");
  const [busy, setBusy] = useState(false);
  if (!term) return null;
  const set = (k: keyof typeof v) => (value: string) => {
    setFailure("");
    setV((o) => ({ ...o, [k]: value }));
  };
  const onPayouts = payout ? payoutTds(term, v.renewed_on || undefined, tdsPolicy(data)) : 0;
  const tdsHint = payout
    ? onPayouts >= 1
      ? `Plus ${inr(onPayouts)} TDS on payouts, counted separately`
      : "Not TDS on payouts"
    : term.tdsInferred
      ? "Read from the renewal: the gap before the next deposit"
      : undefined;

  const write = async (next: Record<string, unknown>, message: string) => {
    setBusy(true);
    try {
      await writeAssetData(asset, next, closed);
      onSaved(message);
    } catch (e) {
      setFailure(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const save = async () => {
    // An unreadable or negative figure is refused: it would otherwise be stored as 0 or count against the value.
    const labels = { principal: "Amount deposited", rate: "Interest rate", received: "Received at maturity", tds: "TDS" } as const;
    for (const key of Object.keys(labels) as Array<keyof typeof labels>) {
      const text = String(v[key] ?? "").trim();
      if (!text) continue;
      const value = parseAmount(text);
      if (value === null) return setFailure(`${labels[key]}: enter a number`);
      if (value < 0) return setFailure(`${labels[key]} can't be negative`);
    }
    const n = (text: string) => parseAmount(text) ?? 0;
    const result = correctTerm(stored, index, {
      principal: n(v.principal),
      rate: n(v.rate),
      start: v.start,
      maturity: v.maturity,
      received: n(v.received),
      tds: n(v.tds),
      renewed_on: v.renewed_on,
    });
    if (typeof result === "string") return setFailure(result);
    await write(result, `Term ${index + 1} corrected`);
  };

  const undo = async () => {
    const ok = await confirm({
      title: "Undo this renewal?",
      body: `Term ${index + 1} (${readNumber(term.rate).toFixed(2)}%, ${fmtDate(str(term.start))} → ${fmtDate(str(term.maturity))}) becomes the current term again and the term after it is removed. Use this when the renewal itself was a mistake.`,
      confirm: "Undo renewal",
      danger: true,
    });
    if (ok) await write(undoRenewal(stored), "Renewal undone");
  };

  const canUndo = index === pastCount - 1 && !closed;
  return (
    <FormDialog
      title={`Correct term ${index + 1}`}
      busy={busy}
      error={failure}
      saveLabel="Save"
      onSave={save}
      onClose={onClose}
      width={520}
      actions={
        canUndo && (
          <Button variant="danger" className="mr-auto" onClick={undo} disabled={busy}>
            Undo renewal
          </Button>
        )
      }
    >
      <p className="text-ink-2">
        Fix what was entered for this term. The renewal date is also the next term's start, so both change together. Returns are recalculated.
      </p>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        <Field label="Amount deposited (₹)">
          <TextInput value={v.principal} onChange={(e) => set("principal")(e.target.value)} className="num" inputMode="decimal" />
        </Field>
        <Field label="Interest rate (% a year)">
          <TextInput value={v.rate} onChange={(e) => set("rate")(e.target.value)} className="num" inputMode="decimal" />
        </Field>
        <Field label="Started on" hint={index > 0 ? "Also the previous term's renewal date" : undefined}>
          <DateInput value={v.start} kind="happened" onChange={set("start")} />
        </Field>
        <Field label="Matures on">
          <DateInput value={v.maturity} kind="ahead" onChange={set("maturity")} />
        </Field>
        <Field label="Renewed on">
          <DateInput value={v.renewed_on} kind="ahead" onChange={set("renewed_on")} />
        </Field>
        <Field label="Received at maturity (₹)" hint="After TDS: what went into the next term or your account">
          <TextInput value={v.received} onChange={(e) => set("received")(e.target.value)} className="num" inputMode="decimal" />
        </Field>
        <Field label={payout ? "TDS taken at maturity (₹)" : "TDS deducted in this term (₹)"} hint={tdsHint}>
          <TextInput value={v.tds} onChange={(e) => set("tds")(e.target.value)} className="num" inputMode="decimal" />
        </Field>
      </div>
    </FormDialog>
  );
}
