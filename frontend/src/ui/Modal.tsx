import { X } from "lucide-react";
import { useEffect, useId, useRef, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A dialog over the scrim; Escape, the close button and the backdrop call onClose. It takes
 * focus when it opens (its first field, else the dialog itself), keeps Tab inside, and hands
 * focus back to whatever had it when it closes.
 */
export function Modal({
  open,
  onClose,
  title,
  children,
  footer,
  width = 560,
}: {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  width?: number;
}) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.stopPropagation();
        closeRef.current();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const box = dialog.current;
    if (box && !box.contains(document.activeElement)) {
      const body = box.querySelector<HTMLElement>("[data-modal-body]");
      const first = body ? Array.from(body.querySelectorAll<HTMLElement>(FOCUSABLE))[0] : undefined;
      (first ?? box).focus();
    }
    return () => {
      if (before && document.contains(before)) before.focus();
    };
  }, [open]);

  const keepFocusInside = (e: ReactKeyboardEvent) => {
    if (e.key !== "Tab" || !dialog.current) return;
    const items = Array.from(dialog.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (e.shiftKey && (document.activeElement === first || document.activeElement === dialog.current)) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && document.activeElement === last) {
      e.preventDefault();
      first.focus();
    }
  };

  if (!open) return null;
  return (
    <div
      className="fixed inset-0 z-50 flex items-start justify-center overflow-y-auto bg-scrim p-6 pt-[10vh]"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        ref={dialog}
        tabIndex={-1}
        onKeyDown={keepFocusInside}
        className="enter w-full rounded-lg border border-border bg-surface shadow-xl"
        style={{ maxWidth: width }}
      >
        <header className="flex items-center justify-between gap-4 border-b border-line px-5 py-3.5">
          <h2 id={titleId} className="text-[15px] font-semibold text-ink">
            {title}
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} className="rounded-sm p-1 text-muted hover:bg-soft hover:text-ink">
            <X className="size-4" aria-hidden />
          </button>
        </header>
        <div className="px-5 py-4" data-modal-body>
          {children}
        </div>
        {footer && (
          <footer className="flex justify-end gap-2 rounded-b-lg border-t border-line bg-sunken px-5 py-3">{footer}</footer>
        )}
      </div>
    </div>
  );
}
