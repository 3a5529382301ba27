/** Adding or editing a tenancy: the tenant, the rent and its raises, the deposit and the agreement. */
import { useQuery } from "@tanstack/react-query";
import { Plus, X } from "lucide-react";
import { useState } from "react";
import { api } from "@/bridge";
import { loadIncomeRow } from "@/data/propertyLinks";
import { deleteIncome, readJsonObject, saveDocument, saveIncome, type IncomeRow } from "@/data/records";
import { todayIso } from "@/engines/dates";
import type { StoredDoc } from "@/engines/documents";
import { parseAmount } from "@/engines/money";
import { Button, DateInput, Field, FormDialog, Loading, Modal, Select, TextInput, openFileDialog, useConfirm, useToast, useSaving, failureText } from "@/ui";
import { amountHint } from "./propertyText";
import { signedPct } from "@/engines/signs";
import { agreementRaises, raisesToSave, tenancyData, tenancyFieldErrors, tenancyName, type RaiseDraft, type TenancyDraft } from "./tenancy";
import { count } from "@/engines/plural";

const PAID_OPTIONS = [
  { value: "monthly", label: "Every month" },
  { value: "quarterly", label: "Every quarter" },
  { value: "half-yearly", label: "Every six months" },
  { value: "yearly", label: "Every year" },
];

export interface TenantFormProps {
  /** The income row to edit, or null for a new tenant. */
  rowId: number | null;
  assetId: number;
  assetName: string;
  memberId: number | null;
  /** The stored agreement's file name, when the page knows it. */
  agreementName?: string;
  onClose: () => void;
  onSaved: (message: string) => void;
}

/** Loads the row fresh before the form opens, so it never edits a stale copy. */
export function TenantForm(props: TenantFormProps) {
  const row = useQuery({
    queryKey: ["income-row", props.rowId],
    queryFn: () => (props.rowId === null ? null : loadIncomeRow(props.rowId)),
    gcTime: 0,
  });
  if (row.isPending) {
    return (
      <Modal open onClose={props.onClose} title="Tenant">
        <Loading />
      </Modal>
    );
  }
  return <TenantFormBody {...props} row={row.data ?? null} />;
}

const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));

function draftOf(row: IncomeRow | null, today: string): TenancyDraft {
  const data = row ? readJsonObject(row.data) : {};
  const raises = Array.isArray(data.raises) ? (data.raises as Array<Record<string, unknown>>) : [];
  const moveIn = row?.start ?? today;
  return {
    tenant: text(data.tenant),
    moveIn,
    moveOut: row?.end_date ?? "",
    rent: row ? text(row.amount) : "",
    frequency: row?.frequency || "monthly",
    deposit: text(data.deposit),
    leaseStart: text(data.lease_start) || moveIn || today,
    leaseEnd: text(data.lease_end),
    escalationPct: data.escalation_pct === undefined ? "5" : text(data.escalation_pct),
    escalationMonths: data.escalation_months === undefined ? "11" : text(data.escalation_months),
    raises: raises.filter((r) => r && typeof r.from === "string").map((r) => ({ from: String(r.from), amount: text(r.amount) })),
  };
}

function TenantFormBody({ row, rowId, assetId, assetName, memberId, agreementName, onClose, onSaved }: TenantFormProps & { row: IncomeRow | null }) {
  const toast = useToast();
  const confirm = useConfirm();
  const today = todayIso();
  const stored = row ? readJsonObject(row.data) : {};
  const [draft, setDraft] = useState<TenancyDraft>(() => draftOf(row, today));
  const [agreement, setAgreement] = useState<{ id: number; name: string } | null>(
    typeof stored.agreement_doc_id === "number" ? { id: stored.agreement_doc_id, name: agreementName ?? "" } : null,
  );
  const { busy, error, setError, run } = useSaving();
  const [uploading, setUploading] = useState(false);
  // The agreement starts with the tenancy until someone sets its own date.
  const [leaseSet, setLeaseSet] = useState(typeof stored.lease_start === "string" && stored.lease_start !== "");
  // Each message stays only until its field is changed; Save checks them all again.
  const [errors, setErrors] = useState<Record<string, string>>({});
  const clear = (key: string) => setErrors((e) => (key in e ? Object.fromEntries(Object.entries(e).filter(([k]) => k !== key)) : e));
  const set = <K extends keyof TenancyDraft>(key: K, value: TenancyDraft[K]) => {
    clear(key);
    if (key === "leaseStart") setLeaseSet(true);
    setDraft((d) => ({ ...d, [key]: value, ...(key === "moveIn" && !leaseSet ? { leaseStart: value as string } : {}) }));
  };
  const setRaise = (i: number, change: Partial<RaiseDraft>) => {
    for (const k of Object.keys(change)) clear(`raise${i}.${k}`);
    set(
      "raises",
      draft.raises.map((r, j) => (j === i ? { ...r, ...change } : r)),
    );
  };

  const ownerId = row ? row.member_id : memberId;
  const escalation = parseAmount(draft.escalationPct) ?? 0;
  const every = parseAmount(draft.escalationMonths) ?? 0;

  const uploadAgreement = async () => {
    setUploading(true);
    let blob: string | null = null;
    try {
      const path = await openFileDialog({ multiple: false, title: "Choose the rental agreement" });
      if (!path) return;
      const doc = (await api.docStore(path)) as StoredDoc;
      blob = doc.blob_id;
      const id = await saveDocument({
        title: `Rental agreement · ${draft.tenant.trim() || assetName}`,
        category: "Property",
        member_id: ownerId,
        asset_id: assetId,
        file_name: doc.file_name,
        mime: doc.mime,
        size: doc.size,
        blob_id: doc.blob_id,
        expiry_date: draft.leaseEnd || null,
      });
      blob = null;
      setAgreement({ id, name: doc.file_name });
      toast("Agreement encrypted and saved");
    } catch (e) {
      setError(failureText(e));
    } finally {
      // A file stored without its row would be an orphan nobody can see.
      if (blob) await api.docDelete(blob).catch(() => undefined);
      setUploading(false);
    }
  };

  const fill = () => {
    if (parseAmount(draft.rent) === null) return setError("Enter the starting rent first");
    setError(null);
    set(
      "raises",
      agreementRaises(draft, today).map((r) => ({ from: r.from, amount: String(r.amount) })),
    );
  };

  const save = async () => {
    const problems = tenancyFieldErrors(draft);
    setErrors(problems);
    if (Object.keys(problems).length) return;
    await run(async () => {
      const raises = raisesToSave(draft, today);
      await saveIncome({
        id: rowId,
        member_id: ownerId,
        kind: "rent",
        name: tenancyName(row?.name ?? null, assetName, draft.tenant),
        amount: parseAmount(draft.rent)!,
        frequency: draft.frequency,
        start: draft.moveIn,
        end_date: draft.moveOut || null,
        data: tenancyData(stored, draft, assetId, agreement?.id ?? null, raises),
      });
      onSaved(row ? "Tenant updated" : "Tenant added");
    });
  };

  const remove = async () => {
    if (!row) return;
    const who = text(stored.tenant) || "this tenant";
    const ok = await confirm({
      title: `Delete ${who}?`,
      body: "Their rent disappears from this property's return, its tax and Cash flow. To keep the history, record when they moved out instead.",
      confirm: "Delete",
      danger: true,
    });
    if (!ok) return;
    try {
      await deleteIncome(row.id);
      onSaved("Tenant deleted");
    } catch (e) {
      setError(failureText(e));
    }
  };

  const rentValue = parseAmount(draft.rent);
  const raiseHint =
    escalation > 0 && every > 0
      ? `Saving fills in a ${escalation}% raise every ${count(every, "month")} up to today. Change any of them afterwards.`
      : "The rent stays the same until you add a raise.";

  return (
    <FormDialog
      title={row ? `Edit ${text(stored.tenant) || "tenant"}` : "Add tenant"}
      busy={busy}
      error={error}
      saveLabel={row ? "Save changes" : "Add tenant"}
      onSave={save}
      onClose={onClose}
      width={640}
      actions={
        row && (
          <Button variant="ghost" className="mr-auto text-loss" onClick={remove}>
            Delete
          </Button>
        )
      }
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label="Tenant" optional className="sm:col-span-2">
          <TextInput value={draft.tenant} placeholder="Name of the tenant or company" onChange={(e) => set("tenant", e.target.value)} />
        </Field>
        <Field label="Moved in on" hint="The first rent is counted from this date" error={errors.moveIn}>
          <DateInput value={draft.moveIn} kind="ahead" required="Enter when the tenant moved in" onChange={(v) => set("moveIn", v)} />
        </Field>
        <Field label="Moved out on" optional hint="Leave blank while they live there" error={errors.moveOut}>
          <DateInput
            value={draft.moveOut}
            kind="ahead"
            min={draft.moveIn || undefined}
            minError="They can't move out before moving in"
            onChange={(v) => set("moveOut", v)}
          />
        </Field>
        <Field label="Starting rent (₹)" hint={amountHint(draft.rent, "What they paid when they moved in")} error={errors.rent}>
          <TextInput inputMode="decimal" value={draft.rent} onChange={(e) => set("rent", e.target.value)} />
        </Field>
        <Field label="Paid">
          <Select value={draft.frequency} onChange={(e) => set("frequency", e.target.value)}>
            {PAID_OPTIONS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Security deposit (₹)" optional hint="Held, not income: you owe it back" className="sm:col-span-2" error={errors.deposit}>
          <TextInput inputMode="decimal" value={draft.deposit} onChange={(e) => set("deposit", e.target.value)} />
        </Field>

        <h3 className="label-caps sm:col-span-2">Agreement</h3>
        <Field label="From">
          <DateInput value={draft.leaseStart} kind="ahead" onChange={(v) => set("leaseStart", v)} />
        </Field>
        <Field label="To" optional hint="You'll be reminded 60 days before">
          <DateInput value={draft.leaseEnd} kind="ahead" min={draft.leaseStart || undefined} onChange={(v) => set("leaseEnd", v)} />
        </Field>
        <Field label="Rent goes up by (%)" optional error={errors.escalationPct}>
          <TextInput inputMode="decimal" value={draft.escalationPct} onChange={(e) => set("escalationPct", e.target.value)} />
        </Field>
        <Field label="Every (months)" optional hint="11 for the usual 11-month agreement" error={errors.escalationMonths}>
          <TextInput inputMode="numeric" value={draft.escalationMonths} onChange={(e) => set("escalationMonths", e.target.value)} />
        </Field>
        <div className="flex items-center justify-between gap-3 text-[13px] sm:col-span-2">
          <span className="truncate text-ink-2">{agreement ? agreement.name || "Agreement saved" : "No agreement file yet"}</span>
          <Button size="sm" variant="outline" loading={uploading} onClick={uploadAgreement}>
            {agreement ? "Replace" : "Upload agreement"}
          </Button>
        </div>

        <h3 className="label-caps sm:col-span-2">Raises</h3>
        <div className="flex flex-col gap-2 sm:col-span-2">
          {draft.raises.length === 0 && <p className="text-[13px] text-muted">{raiseHint}</p>}
          {draft.raises.map((r, i) => {
            const before = i === 0 ? rentValue : parseAmount(draft.raises[i - 1].amount);
            const now = parseAmount(r.amount);
            const change = before && now ? now / before - 1 : null;
            return (
              <div key={i} className="grid grid-cols-[1fr_1fr_auto_auto] items-end gap-2">
                <Field label="Raise from" error={errors[`raise${i}.from`]}>
                  <DateInput
                    value={r.from}
                    kind="ahead"
                    min={draft.moveIn || undefined}
                    minError="The raise starts after they moved in"
                    onChange={(v) => setRaise(i, { from: v })}
                  />
                </Field>
                <Field label="New rent" error={errors[`raise${i}.amount`]}>
                  <TextInput inputMode="decimal" value={r.amount} onChange={(e) => setRaise(i, { amount: e.target.value })} />
                </Field>
                <span className="num pb-2 text-[13px] text-muted">{change === null ? "" : signedPct(change)}</span>
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label="Remove raise"
                  className="mb-1"
                  onClick={() =>
                    set(
                      "raises",
                      draft.raises.filter((_, j) => j !== i),
                    )
                  }
                >
                  <X className="size-3.5" aria-hidden />
                </Button>
              </div>
            );
          })}
          <div className="flex gap-2">
            <Button size="sm" variant="outline" onClick={() => set("raises", [...draft.raises, { from: "", amount: "" }])}>
              <Plus className="size-3.5" aria-hidden />
              Add raise
            </Button>
            {escalation > 0 && every > 0 && (
              <Button size="sm" variant="ghost" onClick={fill}>
                Fill from the agreement
              </Button>
            )}
          </div>
        </div>
      </div>
    </FormDialog>
  );
}
