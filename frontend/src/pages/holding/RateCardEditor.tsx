/** Adds or edits one rate card: the bank, the day it took effect, and a rate per length. */
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { cardFromEditor, type Bank, type CardScheme, type EditorRow, type UserCard } from "@/engines/rateCards";
import { Button, DateInput, Field, FormDialog, Segmented, Select, TextInput, failureText } from "@/ui";

const OTHER = "__other";

export const SCHEME_OPTIONS: ReadonlyArray<{ value: CardScheme; label: string }> = [
  { value: "domestic", label: "Domestic / NRO" },
  { value: "nre", label: "NRE" },
];

export interface EditorStart {
  bank: string;
  newBankName?: string;
  scheme: CardScheme;
  effective: string;
  rows: ReadonlyArray<EditorRow>;
}

export function RateCardEditor({
  banks,
  start,
  onClose,
  onSave,
}: {
  banks: ReadonlyArray<Bank>;
  start: EditorStart;
  onClose: () => void;
  onSave: (card: UserCard) => Promise<void>;
}) {
  const known = banks.some((b) => b.bank === start.bank);
  const [bank, setBank] = useState(known ? start.bank : OTHER);
  const [name, setName] = useState(start.newBankName ?? "");
  const [effective, setEffective] = useState(start.effective);
  const [scheme, setScheme] = useState<CardScheme>(start.scheme);
  const [rows, setRows] = useState<EditorRow[]>(() => start.rows.map((r) => ({ ...r })));
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const setRow = (i: number, patch: Partial<EditorRow>) => setRows((rs) => rs.map((r, j) => (j === i ? { ...r, ...patch } : r)));

  const save = async () => {
    const card = cardFromEditor({ bank: bank === OTHER ? "" : bank, newBankName: name, scheme, effective, rows });
    if (typeof card === "string") return setError(card);
    setError("");
    setBusy(true);
    try {
      await onSave(card);
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog title="Add a rate card" busy={busy} error={error} saveLabel="Save card" onSave={save} onClose={onClose} width={720}>
      <p className="text-[13px] text-ink-2">
        Copy the general (not senior-citizen) rates for the smallest amount band from the bank's site. Lengths: 1y, 15m, 2y1d, 400d. A bank that
        already has cards starts from its newest one, so you only change what moved.
      </p>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        <Field label="Bank">
          <Select value={bank} onChange={(e) => setBank(e.target.value)}>
            {banks.map((b) => (
              <option key={b.bank} value={b.bank}>
                {b.name}
              </option>
            ))}
            <option value={OTHER}>Another bank…</option>
          </Select>
        </Field>
        {bank === OTHER && (
          <Field label="Bank name">
            <TextInput value={name} onChange={(e) => setName(e.target.value)} placeholder="IDFC First Bank" />
          </Field>
        )}
        <Field label="In force from">
          <DateInput value={effective} kind="happened" onChange={setEffective} />
        </Field>
        <div className="flex flex-col gap-1.5">
          <span className="text-[13px] font-medium text-ink-2">Scheme</span>
          <Segmented value={scheme} onChange={setScheme} options={SCHEME_OPTIONS} />
        </div>
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead>
            <tr className="text-left text-muted">
              <th className="py-1.5 pr-2 font-medium">From</th>
              <th className="py-1.5 pr-2 font-medium">To</th>
              <th className="py-1.5 pr-2 font-medium" title="Up to but not including">
                Under “to”
              </th>
              <th className="py-1.5 pr-2 font-medium">Rate %</th>
              <th className="py-1.5 pr-2 font-medium">Special name</th>
              <th className="py-1.5">
                <span className="sr-only">Remove</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r, i) => (
              <tr key={i}>
                <td className="py-1 pr-2">
                  <TextInput aria-label={`Row ${i + 1} from`} value={r.from} onChange={(e) => setRow(i, { from: e.target.value })} className="h-8 w-20 font-mono" />
                </td>
                <td className="py-1 pr-2">
                  <TextInput aria-label={`Row ${i + 1} to`} value={r.to} onChange={(e) => setRow(i, { to: e.target.value })} className="h-8 w-20 font-mono" />
                </td>
                <td className="py-1 pr-2 text-center">
                  <input
                    type="checkbox"
                    aria-label={`Row ${i + 1} up to but not including`}
                    title="Up to but not including"
                    checked={r.exclusive}
                    onChange={(e) => setRow(i, { exclusive: e.target.checked })}
                  />
                </td>
                <td className="py-1 pr-2">
                  <TextInput aria-label={`Row ${i + 1} rate`} value={r.rate} onChange={(e) => setRow(i, { rate: e.target.value })} className="num h-8 w-20" inputMode="decimal" />
                </td>
                <td className="py-1 pr-2">
                  <TextInput aria-label={`Row ${i + 1} special name`} value={r.special} onChange={(e) => setRow(i, { special: e.target.value })} className="h-8" />
                </td>
                <td className="py-1">
                  <Button variant="ghost" aria-label={`Remove row ${i + 1}`} onClick={() => setRows((rs) => rs.filter((_, j) => j !== i))}>
                    <Trash2 aria-hidden className="size-4" />
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <Button variant="link" className="mt-2" onClick={() => setRows((rs) => [...rs, { from: "", to: "", exclusive: false, rate: "", special: "" }])}>
          Add a length
        </Button>
      </div>
    </FormDialog>
  );
}
