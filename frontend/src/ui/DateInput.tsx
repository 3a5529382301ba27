/**
 * The one way dates are typed anywhere: free text in the user's format,
 * committed on blur or Enter, with a calendar on Alt + Arrow Down.
 */
import { CalendarDays } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { dateFormatLabel, formatDateInput, parseDateInput } from "@/engines/dates";
import { Calendar } from "./Calendar";
import { cx, useFieldControl } from "./controls";
import { useDateFormat } from "./useDateFormat";

export interface DateInputProps {
  value: string;
  onChange: (date: string) => void;
  min?: string;
  max?: string;
  invalid?: boolean;
  autoFocus?: boolean;
  id?: string;
  "aria-label"?: string;
}

export function DateInput({ value, onChange, min, max, invalid, autoFocus, id, "aria-label": ariaLabel }: DateInputProps) {
  const format = useDateFormat();
  const [text, setText] = useState(() => formatDateInput(value, format));
  const [error, setError] = useState("");
  const [open, setOpen] = useState(false);
  const focused = useRef(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const errorId = useId();
  const field = useFieldControl(id, invalid);

  // Follow the value and the format, but never overwrite what is being typed.
  useEffect(() => {
    if (!focused.current) setText(formatDateInput(value, format));
  }, [value, format]);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (!wrapper.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const commit = () => {
    const t = text.trim();
    if (!t) {
      setError("");
      if (value) onChange("");
      return;
    }
    const date = parseDateInput(t, format);
    if (!date) return setError(`Use ${dateFormatLabel(format)}`);
    if (min && date < min) return setError(`On or after ${formatDateInput(min, format)}`);
    if (max && date > max) return setError(`On or before ${formatDateInput(max, format)}`);
    setError("");
    setText(formatDateInput(date, format));
    if (date !== value) onChange(date);
  };

  const pick = (date: string) => {
    setError("");
    setText(formatDateInput(date, format));
    setOpen(false);
    if (date !== value) onChange(date);
  };

  return (
    <div ref={wrapper} className="relative">
      <div className="relative">
        <input
          id={field.id}
          type="text"
          inputMode="numeric"
          autoComplete="off"
          autoFocus={autoFocus}
          aria-label={ariaLabel}
          aria-invalid={field["aria-invalid"] || !!error || undefined}
          aria-describedby={error ? errorId : field["aria-describedby"]}
          placeholder={dateFormatLabel(format)}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onFocus={() => {
            focused.current = true;
          }}
          onBlur={() => {
            focused.current = false;
            commit();
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              commit();
            } else if (e.key === "ArrowDown" && e.altKey) {
              e.preventDefault();
              setOpen(true);
            }
          }}
          className={cx(
            "num h-9 w-full rounded-md border bg-elevated pr-9 pl-2.5 text-sm text-ink focus:border-primary focus:outline-none",
            invalid || error ? "border-loss" : "border-control/60",
          )}
        />
        <button
          type="button"
          aria-label="Open calendar"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
          className="absolute top-1/2 right-1.5 -translate-y-1/2 rounded-sm p-1 text-muted hover:bg-soft hover:text-ink"
        >
          <CalendarDays className="size-4" aria-hidden />
        </button>
      </div>
      {error && (
        <div id={errorId} role="alert" className="mt-1 text-[13px] text-loss">
          {error}
        </div>
      )}
      {open && (
        <div className="absolute top-full left-0 z-40 mt-1">
          <Calendar value={value} min={min} max={max} onPick={pick} onClose={() => setOpen(false)} />
        </div>
      )}
    </div>
  );
}
