import { X } from "lucide-react";
import { useEffect, useId, type ReactNode } from "react";

/** A dialog over the scrim; Escape, the close button and the backdrop call onClose. */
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
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.stopPropagation();
        onClose();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, onClose]);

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
        <div className="px-5 py-4">{children}</div>
        {footer && (
          <footer className="flex justify-end gap-2 rounded-b-lg border-t border-line bg-sunken px-5 py-3">{footer}</footer>
        )}
      </div>
    </div>
  );
}
