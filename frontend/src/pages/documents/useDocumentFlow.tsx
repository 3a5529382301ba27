/**
 * Adding and editing documents from any page: pick a file, let the store
 * encrypt it, then describe it in `DocumentForm`. The page renders `form`.
 */
import { useCallback, useRef, useState } from "react";
import { api } from "@/bridge";
import type { DocumentRow } from "@/data/records";
import { titleFromFileName, type StoredDoc } from "@/engines/documents";
import { openFileDialog, useToast, failureToast } from "@/ui";
import { DocumentForm, type DocumentDraft } from "./DocumentForm";

/** What a new document starts with: the page's category, owner and asset. */
export interface NewDocumentDefaults {
  category?: string | null;
  member_id?: number | null;
  asset_id?: number | null;
}

export function draftFromRow(row: DocumentRow): DocumentDraft {
  return {
    id: row.id,
    title: row.title,
    category: row.category,
    member_id: row.member_id,
    expiry_date: row.expiry_date,
    notes: row.notes,
    asset_id: row.asset_id,
    file_name: row.file_name,
  };
}

export function useDocumentFlow() {
  const toast = useToast();
  const [draft, setDraft] = useState<DocumentDraft | null>(null);
  const [adding, setAdding] = useState(false);
  const busy = useRef(false);

  const add = useCallback(
    async (defaults: NewDocumentDefaults = {}) => {
      if (busy.current) return;
      busy.current = true;
      setAdding(true);
      try {
        const path = await openFileDialog({ multiple: false, title: "Choose a document to encrypt" });
        if (!path) return;
        const stored = (await api.docStore(path)) as StoredDoc;
        setDraft({
          title: titleFromFileName(stored.file_name),
          category: defaults.category || "Other",
          member_id: defaults.member_id ?? null,
          expiry_date: null,
          notes: null,
          asset_id: defaults.asset_id ?? null,
          file_name: stored.file_name,
          stored,
        });
      } catch (e) {
        toast(...failureToast(e));
      } finally {
        busy.current = false;
        setAdding(false);
      }
    },
    [toast],
  );

  const edit = useCallback((row: DocumentRow) => setDraft(draftFromRow(row)), []);
  const close = useCallback(() => setDraft(null), []);

  const form = draft ? <DocumentForm key={draft.stored?.blob_id ?? `doc-${draft.id}`} draft={draft} onClose={close} /> : null;
  return { add, edit, adding, form };
}
