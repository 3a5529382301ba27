/**
 * Toasts and the promise-based confirm dialog: one provider around the
 * whole page, lock screen included.
 */
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { Button } from "./controls";
import { Modal } from "./Modal";

export type ToastTone = "ok" | "err";

interface Toast {
  id: number;
  text: string;
  tone: ToastTone;
  detail?: string;
}

export interface ConfirmOptions {
  title: ReactNode;
  body?: ReactNode;
  /** Label of the confirm button; "Confirm" when not given. */
  confirm?: string;
  danger?: boolean;
}

interface Feedback {
  toast: (text: string, tone?: ToastTone, detail?: string) => void;
  confirm: (options: ConfirmOptions) => Promise<boolean>;
}

const FeedbackContext = createContext<Feedback | null>(null);

export const TOAST_MS: Record<ToastTone, number> = { ok: 3_500, err: 7_000 };

export function FeedbackProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const counter = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const [pending, setPending] = useState<(ConfirmOptions & { resolve: (ok: boolean) => void }) | null>(null);

  // A toast asked for after the provider has gone (work that finished after its screen closed)
  // starts no timer: nothing would clear it, and it would fire into a page that is no more.
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    const all = timers.current;
    return () => {
      live.current = false;
      all.forEach(clearTimeout);
      all.clear();
    };
  }, []);

  const toast = useCallback((text: string, tone: ToastTone = "ok", detail?: string) => {
    if (!live.current) return;
    const id = ++counter.current;
    setToasts((list) => [...list, { id, text, tone, detail }]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((list) => list.filter((t) => t.id !== id));
    }, (TOAST_MS[tone] ?? TOAST_MS.ok) * (detail ? 2 : 1));
    timers.current.add(timer);
  }, []);

  const confirm = useCallback(
    (options: ConfirmOptions) =>
      new Promise<boolean>((resolve) => {
        setPending((previous) => {
          // One confirm at a time: an open one is answered "no".
          previous?.resolve(false);
          return { ...options, resolve };
        });
      }),
    [],
  );

  const answer = (ok: boolean) => {
    pending?.resolve(ok);
    setPending(null);
  };

  return (
    <FeedbackContext.Provider value={{ toast, confirm }}>
      {children}
      {/* Toasts only speak: clicks go through them to whatever lies beneath. */}
      <div aria-live="polite" className="no-print pointer-events-none fixed right-5 bottom-5 z-[60] flex flex-col items-end gap-2">
        {toasts.map((t) => (
          <div
            key={t.id}
            role={t.tone === "err" ? "alert" : "status"}
            className={
              "enter max-w-sm rounded-md px-4 py-2.5 text-sm shadow-lg " +
              (t.tone === "err" ? "bg-loss-soft text-loss" : "bg-ink text-bg")
            }
          >
            {t.text}
            {t.detail && (
              // The one part of a toast that takes clicks: the technical detail, kept out of the message.
              <details className="pointer-events-auto mt-1 text-[12px]">
                <summary className="cursor-pointer select-none">Details</summary>
                <span className="mt-1 block break-words">{t.detail}</span>
              </details>
            )}
          </div>
        ))}
      </div>
      <Modal
        open={pending !== null}
        onClose={() => answer(false)}
        title={pending?.title}
        width={440}
        footer={
          <>
            <Button onClick={() => answer(false)}>Cancel</Button>
            <Button variant={pending?.danger ? "danger" : "primary"} onClick={() => answer(true)} autoFocus>
              {pending?.confirm ?? "Confirm"}
            </Button>
          </>
        }
      >
        {pending?.body && <div className="text-ink-2">{pending.body}</div>}
      </Modal>
    </FeedbackContext.Provider>
  );
}

function useFeedback(): Feedback {
  const f = useContext(FeedbackContext);
  if (!f) throw new Error("FeedbackProvider is missing");
  return f;
}

/** toast(text, tone, detail): "ok" (3.5 s) or "err" (7 s); with a detail behind "Details", twice as long. */
export const useToast = () => useFeedback().toast;

/** confirm({title, body, confirm, danger}) → true only when the user confirms. */
export const useConfirm = () => useFeedback().confirm;
