/**
 * Deleting what a page shows: ask, delete, mark every cached query stale, say so and leave for
 * the list. A failure stays on the page as a toast with the bridge's sentence.
 */
import { useCallback } from "react";
import { useNavigate } from "react-router";
import { useInvalidateAll } from "@/state/AppContext";
import { useConfirm, useToast, failureToast } from "@/ui";

export interface DeleteAndLeave {
  title: string;
  body: string;
  remove: () => Promise<unknown>;
  done: string;
  to: string;
}

export function useDeleteAndLeave(): (what: DeleteAndLeave) => Promise<void> {
  const confirm = useConfirm();
  const toast = useToast();
  const invalidate = useInvalidateAll();
  const navigate = useNavigate();
  return useCallback(
    async ({ title, body, remove, done, to }: DeleteAndLeave) => {
      if (!(await confirm({ title, body, confirm: "Delete", danger: true }))) return;
      try {
        await remove();
        await invalidate();
        toast(done);
        navigate(to);
      } catch (e) {
        toast(...failureToast(e));
      }
    },
    [confirm, toast, invalidate, navigate],
  );
}
