/** Which column of a deposit list is which field; the user's choice is remembered per layout. */
import { DEPOSIT_FIELDS, type DepositField, type Mapping } from "@/engines/imports/deposits";
import { Field, Select } from "@/ui";

export function DepositColumns({ header, mapping, onChange }: { header: readonly string[]; mapping: Mapping; onChange: (m: Mapping) => void }) {
  const missing = DEPOSIT_FIELDS.some((f) => f.required && mapping[f.key] === undefined);
  const set = (key: DepositField, value: string) => {
    const next = { ...mapping };
    if (value === "") delete next[key];
    else next[key] = Number(value);
    onChange(next);
  };
  return (
    <details open={missing || undefined} className="rounded-md border border-line px-4 py-3">
      <summary className="cursor-pointer text-[13px] text-ink-2">
        <span className="font-semibold text-ink">Columns</span> · which column of the file is which. Your choice is remembered for this bank's files.
      </summary>
      <div className="mt-3 grid grid-cols-2 gap-3 lg:grid-cols-4">
        {DEPOSIT_FIELDS.map((f) => (
          <Field key={f.key} label={f.label} optional={!f.required}>
            <Select value={mapping[f.key] ?? ""} onChange={(e) => set(f.key, e.target.value)}>
              <option value="">Not in the file</option>
              {header.map((h, i) => (
                <option key={i} value={i}>
                  {h || `Column ${i + 1}`}
                </option>
              ))}
            </Select>
          </Field>
        ))}
      </div>
    </details>
  );
}
