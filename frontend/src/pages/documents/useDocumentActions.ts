/** Open, save a copy of and delete a stored document, with the vault's confirmations and toasts. */
import { useCallback } from "react";
import { api } from "@/bridge";
import { useInvalidateAll } from "@/state/AppContext";
import { deleteDocument, type DocumentRow } from "@/data/records";
import { saveFileDialog, useConfirm, useToast, failureToast } from "@/ui";
import { documentFailure } from "./documentError";

type Doc = Pick<DocumentRow, "id" | "title" | "file_name" | "blob_id">;

export function useDocumentActions() {
  const toast = useToast();
  const confirm = useConfirm();
  const invalidateAll = useInvalidateAll();

  const open = useCallback(
    async (doc: Doc) => {
      try {
        await api.docOpen(doc.blob_id, doc.file_name);
      } catch (e) {
        const f = documentFailure(doc.title, e);
        toast(f.text, "err", f.detail);
      }
    },
    [toast],
  );

  const saveCopy = useCallback(
    async (doc: Doc) => {
      try {
        const dest = await saveFileDialog({ defaultPath: doc.file_name });
        if (!dest) return;
        await api.docExport(doc.blob_id, dest);
        toast("Decrypted copy saved");
      } catch (e) {
        const f = documentFailure(doc.title, e);
        toast(f.text, "err", f.detail);
      }
    },
    [toast],
  );

  /**
   * The row goes first and the file second: should the file removal fail, what is left is an
   * encrypted file nothing points to, never a listed document whose file is gone.
   */
  const remove = useCallback(
    async (doc: Doc) => {
      const yes = await confirm({
        title: `Delete ${doc.title}?`,
        body: "The encrypted file is removed from this device.",
        confirm: "Delete",
        danger: true,
      });
      if (!yes) return;
      try {
        await deleteDocument(doc.id);
      } catch (e) {
        toast(...failureToast(e));
        return;
      }
      await api.docDelete(doc.blob_id).catch(() => undefined);
      void invalidateAll();
      toast(`${doc.title} deleted`);
    },
    [confirm, invalidateAll, toast],
  );

  return { open, saveCopy, remove };
}
