/**
 * The one dialog that adds or edits any holding or liability that is not a
 * market security. The type's field descriptors decide what it asks; the
 * data keys it does not show (renewal history, closing, statement data)
 * are carried through a save untouched.
 */
import { useEffect, useMemo, useState, type ReactNode, type RefObject } from "react";
import { useApp, useMembers } from "@/state/AppContext";
import { saveNewPropertyLedger } from "@/data/property";
import { saveAsset, type AssetInput } from "@/data/records";
import { ASSET_TYPE_BY_KEY, institutionField, SAVINGS_CURRENCIES, visibleFields, type AssetType } from "@/engines/catalog";
import { todayIso } from "@/engines/dates";
import { readJsonObject } from "@/engines/json";
import { fmtForeign, inr } from "@/engines/money";
import { catalogValue, normalisedData, settingRates } from "@/engines/portfolio";
import type { AssetRow } from "@/engines/portfolioTypes";
import { useSettingsQuery } from "@/state/settingsQuery";
import { Button, Field, Modal, Select, TextArea, TextInput, FormCheckScope, useCheckedSave, failureText } from "@/ui";
import { AssetField } from "./AssetField";
import {
  changeField,
  dataToSave,
  editorTitle,
  initialData,
  institutionToSave,
  moneyUnit,
  namePlaceholder,
  validateAsset,
  type EditorRowFields,
} from "./assetForm";
import { DayCountField } from "./DayCountField";

type Data = Record<string, unknown>;

/** The stored row an editor opens with (the asset row; `data` as JSON text or parsed). */
export interface EditableAsset {
  id: number;
  member_id: number | null;
  type: string;
  name: string;
  institution: string | null;
  currency: string | null;
  data: unknown;
  nominee: string | null;
  notes?: string | null;
  is_closed?: number | boolean;
}

export interface AssetEditorProps {
  /** The type's descriptor, or its key. */
  type: AssetType | string;
  /** The holding being edited; none for a new one. */
  row?: EditableAsset | null;
  /** Data laid over the defaults of a new holding. */
  presets?: Data;
  defaultMember?: number | null;
  onClose: () => void;
  onSaved: (id: number) => void;
}

/**
 * The value today the footer shows: the row exactly as Save would write it, normalised and valued
 * by the portfolio model's own code, so the figure is the one the holding then shows. Amounts stay
 * in the row's currency, as typed.
 */
function valuePreview(t: AssetType, row: Pick<AssetRow, "id" | "type" | "institution" | "currency" | "data">, settings: Record<string, string>): number | null {
  if (t.type === "gold" || t.type === "sgb") return null;
  const data = normalisedData(row as AssetRow);
  const v = catalogValue(t, data, { asOf: todayIso(), goldPerGram: null, fx: () => 1, rates: settingRates(settings) }).value;
  return Number.isFinite(v) && v > 0 ? v : null;
}

export function AssetEditor({ type, row, presets, defaultMember, onClose, onSaved }: AssetEditorProps) {
  const t = typeof type === "string" ? ASSET_TYPE_BY_KEY[type] : type;
  const app = useApp();
  const members = useMembers().data ?? [];
  const loaded = useMemo(() => (row ? readJsonObject(row.data) : {}), [row]);
  const [data, setData] = useState<Data>(() => (row ? { ...loaded } : initialData(t, presets)));
  const preselected = row ? row.member_id : (defaultMember ?? app.memberId ?? null);
  const [memberChosen, setMemberChosen] = useState(!!row || preselected !== null);
  const [fields, setFields] = useState<EditorRowFields>(() => ({
    name: row?.name ?? "",
    institution: row?.institution ?? "",
    member_id: preselected,
    nominee: row?.nominee ?? "",
    currency: row?.currency || "INR",
    notes: row?.notes ?? "",
  }));
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [failure, setFailure] = useState("");
  const [busy, setBusy] = useState(false);

  // The member list may arrive after the dialog opens: take the first member until one is chosen.
  useEffect(() => {
    if (!memberChosen && members.length) {
      setFields((f) => ({ ...f, member_id: members[0].id }));
      setMemberChosen(true);
    }
  }, [memberChosen, members]);

  // A message goes as soon as its field changes; Save checks every field again.
  const clearError = (key: string) => setErrors((e) => (key in e ? Object.fromEntries(Object.entries(e).filter(([k]) => k !== key)) : e));
  const set = (patch: Partial<EditorRowFields>) => {
    for (const k of Object.keys(patch)) clearError(k);
    setFields((f) => ({ ...f, ...patch }));
  };
  const setKey = (key: string, value: unknown) => {
    clearError(key);
    // A date that must follow this one is judged again on Save.
    for (const f of t.fields) if (f.after?.key === key) clearError(f.key);
    setData((d) => changeField(t, d, key, value, !row));
  };

  const unit = moneyUnit(t.type, fields.currency);
  const inst = institutionField(t.type, data);
  const idField = t.idField ? t.fields.find((f) => f.key === t.idField) : undefined;
  const shown = visibleFields(t.type, data);
  const top = shown.filter((f) => f.top);
  const rest = shown.filter((f) => !f.top && f.key !== t.idField);
  const settings = useSettingsQuery().data ?? {};
  const preview = valuePreview(
    t,
    { id: row?.id ?? 0, type: t.type, institution: institutionToSave(t.type, data, fields.institution), currency: fields.currency || "INR", data: dataToSave(t, loaded, data) },
    settings,
  );

  const save = async () => {
    const found = validateAsset(t, fields, data);
    setErrors(found);
    setFailure("");
    if (Object.keys(found).length) return;
    const saved = dataToSave(t, loaded, data);
    const input: AssetInput = {
      id: row?.id ?? null,
      member_id: fields.member_id,
      type: t.type,
      name: fields.name.trim(),
      institution: institutionToSave(t.type, data, fields.institution),
      currency: fields.currency || "INR",
      data: saved,
      nominee: t.nominee === "hidden" ? (row?.nominee ?? null) : fields.nominee.trim() || null,
      notes: fields.notes.trim() || null,
      is_closed: row?.is_closed ? 1 : 0,
    };
    setBusy(true);
    try {
      const id = t.type === "real_estate" && !("ledger" in saved) ? await saveNewPropertyLedger(input) : await saveAsset(input);
      onSaved(id);
    } catch (e) {
      setFailure(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const fieldFor = (f: (typeof shown)[number]) =>
    f.key === "day_count" && t.type === "fd" ? (
      <DayCountField key={f.key} data={data} institution={fields.institution} onChange={(v) => setKey("day_count", v)} />
    ) : (
      <AssetField key={f.key} field={f} data={data} unit={unit} value={data[f.key]} error={errors[f.key]} onChange={(v) => setKey(f.key, v)} />
    );

  const checked = useCheckedSave(save);
  return (
    <Modal
      open
      onClose={onClose}
      title={editorTitle(t, row ? row.name : null, data)}
      width={560}
      footer={
        <div className="flex w-full items-center justify-between gap-3">
          <span className="num text-[13px] text-muted">
            {preview !== null && (
              <>
                {t.liability ? "Outstanding today" : "Value today"} ≈ <b className="text-ink">{unit === "₹" ? inr(preview) : fmtForeign(preview, unit)}</b>
              </>
            )}
          </span>
          <span className="flex gap-2">
            <Button variant="ghost" onClick={onClose}>
              Cancel
            </Button>
            <Button variant="primary" onClick={checked.save} disabled={busy}>
              {row ? "Save changes" : `Add ${t.noun}`}
            </Button>
          </span>
        </div>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <form
        ref={checked.root as RefObject<HTMLFormElement | null>}
        className="grid grid-cols-1 gap-4 sm:grid-cols-2"
        onSubmit={(e) => {
          e.preventDefault();
          checked.save();
        }}
      >
        <Field label="Name" error={errors.name} className="sm:col-span-2">
          <TextInput value={fields.name} onChange={(e) => set({ name: e.target.value })} placeholder={namePlaceholder(t.type, data)} autoFocus invalid={!!errors.name} />
        </Field>
        {top.map(fieldFor)}
        <Field label="Belongs to" error={errors.member_id}>
          <Select
            value={fields.member_id === null ? "" : String(fields.member_id)}
            onChange={(e) => {
              setMemberChosen(true);
              set({ member_id: e.target.value ? Number(e.target.value) : null });
            }}
          >
            {members.map((m) => (
              <option key={m.id} value={String(m.id)}>
                {m.name}
              </option>
            ))}
            {/* An account in one name is never joint; one stored without an owner asks for one. */}
            {!t.individual ? (
              <option value="">Joint (whole family)</option>
            ) : (
              fields.member_id === null && (
                <option value="" disabled>
                  Choose a member
                </option>
              )
            )}
          </Select>
        </Field>
        {inst && (
          <Field label={inst.label} optional={inst.optional}>
            <TextInput value={fields.institution} onChange={(e) => set({ institution: e.target.value })} placeholder={inst.placeholder} />
          </Field>
        )}
        {idField && (!idField.showIf || idField.showIf(data)) && fieldFor(idField)}
        {rest.map((f) => (
          <FieldWithCurrency key={f.key} show={t.type === "savings" && f.key === "balance"} currency={fields.currency} onCurrency={(c) => set({ currency: c })}>
            {fieldFor(f)}
          </FieldWithCurrency>
        ))}
        {t.nominee !== "hidden" && (
          <Field label="Nominee" optional={t.nominee === "optional"} hint="Shown on the emergency sheet">
            <TextInput value={fields.nominee} onChange={(e) => set({ nominee: e.target.value })} placeholder="e.g. Priya Sharma (spouse)" />
          </Field>
        )}
        <Field label="Notes" optional className="sm:col-span-2">
          <TextArea value={fields.notes} onChange={(e) => set({ notes: e.target.value })} />
        </Field>
        {failure && (
          <p role="alert" className="text-[13px] text-loss sm:col-span-2">
            {failure}
          </p>
        )}
        <button type="submit" hidden />
      </form>
      </FormCheckScope>
    </Modal>
  );
}

/** A bank balance's currency sits right after its amount. */
function FieldWithCurrency({
  show,
  currency,
  onCurrency,
  children,
}: {
  show: boolean;
  currency: string;
  onCurrency: (c: string) => void;
  children: ReactNode;
}) {
  if (!show) return <>{children}</>;
  return (
    <>
      {children}
      <Field label="Currency">
        <Select value={currency} onChange={(e) => onCurrency(e.target.value)}>
          {SAVINGS_CURRENCIES.map((c) => (
            <option key={c}>{c}</option>
          ))}
        </Select>
      </Field>
    </>
  );
}
