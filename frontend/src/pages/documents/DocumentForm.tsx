/**
 * The form that describes a document: a new one whose file the store has just
 * encrypted, or an existing one. A new document's file exists before its row;
 * leaving the form any way but "Add document" removes that file again, so the
 * store never keeps an encrypted file that no row points to.
 */
import { useEffect, useRef, useState, type RefObject } from "react";
import { api } from "@/bridge";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { saveDocument } from "@/data/records";
import { DOCUMENT_CATEGORIES, type StoredDoc } from "@/engines/documents";
import { Button, DateInput, Field, Modal, Select, TextArea, TextInput, useToast, FormCheckScope, useCheckedSave, failureText } from "@/ui";

/** What the form starts from. `stored` is set only for a document not yet saved. */
export interface DocumentDraft {
  id?: number | null;
  title: string;
  category: string;
  member_id: number | null;
  expiry_date: string | null;
  notes: string | null;
  asset_id: number | null;
  file_name: string;
  stored?: StoredDoc;
}

/** Removes a just-stored file nobody saved; a failure leaves a harmless orphan. */
function abandon(stored: StoredDoc | undefined) {
  if (stored) api.docDelete(stored.blob_id).catch(() => undefined);
}

export function DocumentForm({ draft, onClose }: { draft: DocumentDraft; onClose: () => void }) {
  const isNew = !draft.id;
  const members = useMembers();
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const [title, setTitle] = useState(draft.title);
  const [category, setCategory] = useState(draft.category || "Other");
  const [memberId, setMemberId] = useState<number | null>(draft.member_id);
  const [expiry, setExpiry] = useState(draft.expiry_date ?? "");
  const [notes, setNotes] = useState(draft.notes ?? "");
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  // Whether the stored file now belongs to a row (saved) or was given up (cancelled).
  const settled = useRef(false);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      // Leaving the page with the form open counts as cancelling. The check waits a tick so a
      // development double mount does not take it for a real one.
      setTimeout(() => {
        if (!mounted.current && !settled.current) {
          settled.current = true;
          abandon(draft.stored);
        }
      }, 0);
    };
  }, [draft.stored]);

  const cancel = () => {
    if (saving) return;
    if (!settled.current) {
      settled.current = true;
      abandon(draft.stored);
    }
    onClose();
  };

  const save = async () => {
    const trimmed = title.trim();
    if (!trimmed) {
      setError("Enter a title");
      return;
    }
    setError("");
    setSaving(true);
    try {
      await saveDocument({
        id: draft.id,
        member_id: memberId,
        category: category || "Other",
        title: trimmed,
        file_name: draft.stored?.file_name ?? draft.file_name,
        mime: draft.stored?.mime,
        size: draft.stored?.size,
        blob_id: draft.stored?.blob_id,
        expiry_date: expiry || null,
        notes: notes || null,
        asset_id: draft.asset_id,
      });
      settled.current = true;
      setSaving(false);
      onClose();
      void invalidateAll();
      toast("Document encrypted and saved");
    } catch (e) {
      setSaving(false);
      setError(failureText(e));
    }
  };

  const checked = useCheckedSave(save);
  return (
    <Modal
      open
      onClose={cancel}
      title={isNew ? "Add document" : `Edit ${draft.title || "document"}`}
      footer={
        <>
          <Button onClick={cancel} disabled={saving}>
            Cancel
          </Button>
          <Button variant="primary" loading={saving} onClick={checked.save}>
            {isNew ? "Add document" : "Save changes"}
          </Button>
        </>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <form
        ref={checked.root as RefObject<HTMLFormElement | null>}
        className="grid gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          checked.save();
        }}
      >
        <Field label="Title" error={error || undefined}>
          <TextInput
            autoFocus
            value={title}
            onChange={(e) => {
              setTitle(e.target.value);
              setError("");
            }}
          />
        </Field>
        <div className="grid grid-cols-2 gap-4">
          <Field label="Category">
            <Select value={category} onChange={(e) => setCategory(e.target.value)}>
              {DOCUMENT_CATEGORIES.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Belongs to">
            <Select
              value={memberId === null ? "" : String(memberId)}
              onChange={(e) => setMemberId(e.target.value === "" ? null : Number(e.target.value))}
            >
              <option value="">Whole family</option>
              {(members.data ?? []).map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        <Field label="Expiry date" optional hint="Passports, policies, licences: shows in Coming up">
          <DateInput value={expiry} kind="ahead" onChange={setExpiry} />
        </Field>
        <Field label="File">
          <TextInput readOnly value={draft.stored?.file_name ?? draft.file_name} className="font-mono text-[13px]" />
        </Field>
        <Field label="Notes" optional>
          <TextArea value={notes} onChange={(e) => setNotes(e.target.value)} />
        </Field>
        <button type="submit" hidden />
      </form>
      </FormCheckScope>
    </Modal>
  );
}
