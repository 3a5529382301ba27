/** One field of the asset editor, drawn from the catalog's descriptor. */
import type { ReactNode } from "react";
import { dateKindOf, type AssetField as FieldDescriptor } from "@/engines/catalog";
import { fmtNum, inr, parseAmount } from "@/engines/money";
import { DateInput, Field, Select, TextInput } from "@/ui";
import { fieldLabel, isOptional } from "./assetForm";
import { PropertyPicker } from "./PropertyPicker";

type Data = Record<string, unknown>;

const MONO = /number|uan|pran|isin/i;

export function AssetField({
  field,
  data,
  unit,
  value,
  error,
  onChange,
  hint,
  autoFocus,
}: {
  field: FieldDescriptor;
  data: Data;
  unit: string;
  value: unknown;
  error?: string;
  onChange: (value: string) => void;
  hint?: ReactNode;
  autoFocus?: boolean;
}) {
  const label = fieldLabel(field, data, unit);
  const text = value === undefined || value === null ? "" : String(value);
  const own = hint ?? (field.hintFor ? field.hintFor(data) : field.hint);
  let spelled: string | null = null;
  if (field.kind === "money") {
    const n = parseAmount(text);
    if (n !== null && Math.abs(n) >= 1000) spelled = `= ${unit === "₹" ? inr(n) : `${unit} ${fmtNum(n, 2)}`}`;
  }
  const fullHint =
    own || spelled ? (
      <>
        {own}
        {own && spelled && <br />}
        {spelled && <span className="num">{spelled}</span>}
      </>
    ) : undefined;

  let control: ReactNode;
  if (field.kind === "select") {
    control = (
      <Select value={text} onChange={(e) => onChange(e.target.value)} autoFocus={autoFocus}>
        {!field.default && !text && <option value="">Choose…</option>}
        {(field.options ?? []).map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </Select>
    );
  } else if (field.kind === "property") {
    control = <PropertyPicker value={text} onChange={onChange} />;
  } else if (field.kind === "date") {
    control = <DateInput value={text} kind={dateKindOf(field, data)} onChange={onChange} invalid={!!error} />;
  } else {
    const numeric = field.kind !== "text";
    control = (
      <TextInput
        value={text}
        onChange={(e) => onChange(e.target.value)}
        invalid={!!error}
        placeholder={field.placeholder}
        inputMode={numeric ? "decimal" : undefined}
        className={MONO.test(label) ? "font-mono" : numeric ? "num" : undefined}
        autoFocus={autoFocus}
      />
    );
  }
  return (
    <Field label={label} hint={fullHint} error={error} optional={isOptional(field)} className={field.wide ? "sm:col-span-2" : undefined}>
      {control}
    </Field>
  );
}
