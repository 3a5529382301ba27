/**
 * The one way dates are typed anywhere: free text in the user's format,
 * committed on blur or Enter, with a calendar on Alt + Arrow Down. Every
 * field says what kind of date it holds: one of something that has happened
 * takes no day after today.
 */
import { CalendarDays } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { dateFormatLabel, formatDateInput, latestDate, parseDateInput, type DateKind } from "@/engines/dates";
import { Calendar } from "./Calendar";
import { cx, useFieldControl } from "./controls";
import { useFieldCheck } from "./formCheck";
import { useDateFormat } from "./useDateFormat";

export interface DateInputProps {
  value: string;
  onChange: (date: string) => void;
  /** `happened`: refused after today; `ahead`: may lie in the future. */
  kind: DateKind;
  min?: string;
  max?: string;
  invalid?: boolean;
  autoFocus?: boolean;
  id?: string;
  "aria-label"?: string;
  /** The field's own words for a date before `min` / after `max` or today (else "On or after …"). */
  minError?: string;
  maxError?: string;
  /** Empty is an error; a text gives the words ("Enter the date" otherwise). */
  required?: boolean | string;
}

export function DateInput({
  value,
  onChange,
  kind,
  min,
  max,
  invalid,
  autoFocus,
  id,
  "aria-label": ariaLabel,
  minError,
  maxError,
  required,
}: DateInputProps) {
  const format = useDateFormat();
  const [text, setTextState] = useState(() => formatDateInput(value, format));
  const [error, setError] = useState("");
  const textRef = useRef(text);
  const input = useRef<HTMLInputElement>(null);
  const setText = (t: string) => {
    textRef.current = t;
    setTextState(t);
  };
  const [open, setOpen] = useState(false);
  const focused = useRef(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const errorId = useId();
  const field = useFieldControl(id, invalid);

  // Follow the value and the format, but never overwrite what is being typed.
  useEffect(() => {
    if (focused.current) return;
    setText(formatDateInput(value, format));
    setError("");
  }, [value, format]);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (!wrapper.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  // What the typed text means: a date (or "" for empty) or the error the field shows.
  const read = (raw: string): { date: string; error: string } => {
    const t = raw.trim();
    if (!t) return { date: "", error: required ? (typeof required === "string" ? required : "Enter the date") : "" };
    const date = parseDateInput(t, format);
    if (!date) return { date: "", error: `Use ${dateFormatLabel(format)}` };
    if (min && date < min) return { date: "", error: minError ?? `On or after ${formatDateInput(min, format)}` };
    // Today is asked at the moment of reading: a dialog left open over midnight takes the new day.
    const latest = latestDate(kind, max);
    if (latest && date > latest) return { date: "", error: maxError ?? `On or before ${formatDateInput(latest, format)}` };
    return { date, error: "" };
  };

  // Hands the form the typed date; true when that changed its value.
  const commit = (showEmpty = false) => {
    const r = read(textRef.current);
    if (r.error && (r.date || textRef.current.trim() || showEmpty)) {
      setError(r.error);
      return { error: r.error, committed: false };
    }
    setError("");
    if (!r.date) {
      if (value) onChange("");
      return { error: "", committed: !!value };
    }
    setText(formatDateInput(r.date, format));
    if (r.date !== value) onChange(r.date);
    return { error: "", committed: r.date !== value };
  };

  useFieldCheck({ element: () => input.current, check: () => commit(true) });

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
          ref={input}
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
          onChange={(e) => {
            setText(e.target.value);
            // The message goes as soon as the text is right; the value follows on blur.
            if (error && !read(e.target.value).error) setError("");
          }}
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
          <Calendar value={value} min={min} max={latestDate(kind, max)} onPick={pick} onClose={() => setOpen(false)} />
        </div>
      )}
    </div>
  );
}
