/** The small building blocks every screen is made of. */
import { ChevronDown, Loader2 } from "lucide-react";
import type {
  ButtonHTMLAttributes,
  CSSProperties,
  InputHTMLAttributes,
  ReactNode,
  SelectHTMLAttributes,
  TextareaHTMLAttributes,
} from "react";
import { createContext, forwardRef, useContext, useId, useRef, type ForwardedRef } from "react";
import { NAME_MAX, NOTE_MAX, tooLongText, useFieldCheck } from "./formCheck";
import { shownSign } from "@/engines/signs";
import { avatarPaint } from "./colors";
import { useScreenBusy } from "./screenReady";

export const cx = (...parts: Array<string | false | null | undefined>) => parts.filter(Boolean).join(" ");

// ----------------------------------------------------------------- Button

export type ButtonVariant = "primary" | "secondary" | "outline" | "ghost" | "link" | "danger";

const BUTTON_VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-primary text-on-primary hover:bg-primary-hover",
  secondary: "bg-soft text-ink hover:bg-line",
  outline: "border border-border bg-surface text-ink hover:bg-sunken",
  ghost: "text-ink-2 hover:bg-soft",
  link: "text-primary underline-offset-2 hover:underline px-0! h-auto!",
  danger: "bg-loss text-surface hover:opacity-90",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "sm" | "md";
  loading?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "secondary", size = "md", loading = false, type = "button", className, disabled, children, ...rest },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      disabled={disabled || loading}
      className={cx(
        "inline-flex items-center justify-center gap-1.5 rounded-md font-medium whitespace-nowrap transition-colors",
        "disabled:cursor-not-allowed disabled:opacity-50",
        size === "sm" ? "h-7 px-2.5 text-[13px]" : "h-9 px-3.5 text-sm",
        BUTTON_VARIANTS[variant],
        className,
      )}
      {...rest}
    >
      {loading && <Loader2 aria-hidden className="size-4 animate-spin" />}
      {children}
    </button>
  );
});

// ------------------------------------------------------------------ Badge

export type BadgeTone = "soft" | "loss" | "warning" | "solid" | "outline";

const BADGE_TONES: Record<BadgeTone, string> = {
  soft: "bg-soft text-primary",
  loss: "bg-loss-soft text-loss",
  warning: "bg-warning-soft text-warning",
  solid: "bg-primary text-on-primary",
  outline: "border border-border text-muted",
};

export function Badge({ tone = "soft", className, children }: { tone?: BadgeTone; className?: string; children?: ReactNode }) {
  return (
    <span className={cx("inline-flex items-center rounded-sm px-1.5 py-px text-[11px] font-semibold", BADGE_TONES[tone], className)}>
      {children}
    </span>
  );
}

// ------------------------------------------------------------ SignedValue

/** The text of plain children ("₹", 0, ["+", "1.2%"]); none when they hold an element. */
function plainText(node: ReactNode): string | null {
  if (node === null || node === undefined || typeof node === "boolean") return "";
  if (typeof node === "string" || typeof node === "number" || typeof node === "bigint") return String(node);
  if (Array.isArray(node)) {
    let text = "";
    for (const n of node) {
      const t = plainText(n);
      if (t === null) return null;
      text += t;
    }
    return text;
  }
  return null;
}

/**
 * Gains in the up style, losses in the down style, nothing muted. The figure as written decides
 * what is nothing: a loss of a few paise written "0" gets no arrow and no red.
 */
export function SignedValue({ value, children }: { value: number | null | undefined; children?: ReactNode }) {
  const sign = shownSign(value, plainText(children));
  const cls = sign === 0 ? "text-muted" : sign > 0 ? "up" : "dn";
  return <span className={cx("num", cls)}>{children}</span>;
}

// ----------------------------------------------------------------- Avatar

/** Initials of the first two words of a name, upper case. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w.charAt(0).toUpperCase())
    .join("");
}

/** The style that paints a member's colour with the `avatar` class in either theme. */
export function avatarStyle(color: string | null | undefined): CSSProperties {
  const { light, dark } = avatarPaint(color);
  return { "--av-bg": light.bg, "--av-ink": light.ink, "--av-bg-dark": dark.bg, "--av-ink-dark": dark.ink } as CSSProperties;
}

export function Avatar({ name, color, size = 22 }: { name: string; color?: string | null; size?: number }) {
  const paint = avatarStyle(color);
  return (
    <span
      aria-hidden
      className="avatar inline-flex shrink-0 items-center justify-center rounded-full font-semibold"
      style={{ width: size, height: size, fontSize: 0.4 * size, ...paint }}
    >
      {initials(name)}
    </span>
  );
}

// ------------------------------------------------------ EmptyState, Loading

export function EmptyState({
  icon,
  title,
  children,
  action,
}: {
  icon?: ReactNode;
  title: ReactNode;
  children?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="flex flex-col items-center gap-2 px-6 py-12 text-center">
      {icon && <div className="text-faint">{icon}</div>}
      <div className="text-base font-semibold text-ink">{title}</div>
      {children && <div className="max-w-md text-muted">{children}</div>}
      {action && <div className="mt-2">{action}</div>}
    </div>
  );
}

export function Loading({ label = "Loading…" }: { label?: string }) {
  useScreenBusy();
  return (
    <div role="status" className="flex items-center justify-center gap-2 p-8 text-muted">
      <Loader2 aria-hidden className="size-4 animate-spin" />
      {label}
    </div>
  );
}

// -------------------------------------------------------------- Segmented

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
}

export function Segmented<T extends string>({
  value,
  onChange,
  options,
  size = "sm",
}: {
  value: T;
  onChange: (v: T) => void;
  options: ReadonlyArray<SegmentOption<T>>;
  size?: "sm" | "md";
}) {
  return (
    <div
      role="group"
      className={cx("rounded-md border border-border bg-elevated p-0.5", size === "md" ? "flex w-full" : "inline-flex")}
    >
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          onClick={() => onChange(o.value)}
          className={cx(
            "rounded-sm px-2.5 py-1 text-[13px] font-medium transition-colors",
            size === "md" && "flex-1",
            o.value === value ? "bg-primary text-on-primary" : "text-ink-2 hover:bg-soft",
          )}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

/** Segmented buttons with an optional count after each label. */
export function FilterSegmented<T extends string>({
  value,
  onChange,
  options,
}: {
  value: T;
  onChange: (v: T) => void;
  options: ReadonlyArray<{ value: T; label: ReactNode; count?: number }>;
}) {
  return (
    <Segmented
      value={value}
      onChange={onChange}
      options={options.map((o) => ({
        value: o.value,
        label: (
          <>
            {o.label}
            {o.count !== undefined && <span className="ml-1 num opacity-70">{o.count}</span>}
          </>
        ),
      }))}
    />
  );
}

// ------------------------------------------------------------ form fields

/** Ties a control inside a `Field` to its label and its error or hint line. */
export const FieldContext = createContext<{ id?: string; describedBy?: string; invalid?: boolean }>({});

/** The id, description and invalid state a control takes from its `Field`. */
export function useFieldControl(id?: string, invalid?: boolean) {
  const field = useContext(FieldContext);
  return {
    id: id ?? field.id,
    "aria-describedby": field.describedBy,
    "aria-invalid": invalid || field.invalid || undefined,
  };
}

const CONTROL =
  "w-full rounded-md border bg-elevated px-2.5 text-sm text-ink transition-colors focus:border-primary focus:outline-none disabled:opacity-60";

export interface TextInputProps extends InputHTMLAttributes<HTMLInputElement> {
  invalid?: boolean;
  /** Longest text the field takes; more shows a message and holds the form's save (names: 200). */
  maxChars?: number;
}

function useRefs<T>(outer: ForwardedRef<T>) {
  const own = useRef<T | null>(null);
  const set = (el: T | null) => {
    own.current = el;
    if (typeof outer === "function") outer(el);
    else if (outer) outer.current = el;
  };
  return [own, set] as const;
}

/**
 * Text past the limit is kept as typed (a paste is never cut silently) and refused with a
 * message under the field; the form will not save it.
 */
function useLength(value: unknown, max: number | undefined, element: () => HTMLElement | null) {
  const long = max !== undefined && typeof value === "string" && value.length > max;
  const message = long ? tooLongText(max) : "";
  useFieldCheck({ element, check: () => ({ error: message, committed: false }) });
  return message;
}

export const TextInput = forwardRef<HTMLInputElement, TextInputProps>(function TextInput(
  { invalid, className, id, maxChars, ...rest },
  ref,
) {
  const [own, setRef] = useRefs(ref);
  const limit = rest.type === "password" || rest.readOnly ? undefined : (maxChars ?? NAME_MAX);
  const long = useLength(rest.value, limit, () => own.current);
  const noteId = useId();
  const field = useFieldControl(id, invalid || !!long);
  const input = (
    <input
      ref={setRef}
      {...field}
      aria-describedby={long ? noteId : field["aria-describedby"]}
      className={cx(CONTROL, "h-9", invalid || long ? "border-loss" : "border-control/60", className)}
      {...rest}
    />
  );
  if (!long) return input;
  return (
    <>
      {input}
      <span id={noteId} role="alert" className="text-[13px] text-loss">
        {long}
      </span>
    </>
  );
});

export const TextArea = forwardRef<
  HTMLTextAreaElement,
  TextareaHTMLAttributes<HTMLTextAreaElement> & { maxChars?: number }
>(function TextArea({ className, id, maxChars = NOTE_MAX, ...rest }, ref) {
  const [own, setRef] = useRefs(ref);
  const long = useLength(rest.value, maxChars, () => own.current);
  const noteId = useId();
  const field = useFieldControl(id, !!long);
  const area = (
    <textarea
      ref={setRef}
      {...field}
      aria-describedby={long ? noteId : field["aria-describedby"]}
      className={cx(CONTROL, "min-h-[90px] py-2", long ? "border-loss" : "border-control/60", className)}
      {...rest}
    />
  );
  if (!long) return area;
  return (
    <>
      {area}
      <span id={noteId} role="alert" className="text-[13px] text-loss">
        {long}
      </span>
    </>
  );
});

export const Select = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(function Select(
  { className, children, id, ...rest },
  ref,
) {
  const field = useFieldControl(id);
  return (
    <span className="relative block">
      <select ref={ref} {...field} className={cx(CONTROL, "h-9 appearance-none border-control/60 pr-8", className)} {...rest}>
        {children}
      </select>
      <ChevronDown aria-hidden className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 text-muted" />
    </span>
  );
});

/** Label, control, then the error (or else the hint). */
export function Field({
  label,
  hint,
  error,
  optional,
  children,
  className,
}: {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  optional?: boolean;
  children: ReactNode;
  className?: string;
}) {
  const id = useId();
  const noteId = `${id}-note`;
  const note = error || hint;
  return (
    <div className={cx("flex flex-col gap-1.5", className)}>
      <label htmlFor={id} className="text-[13px] font-medium text-ink-2">
        {label}
        {optional && <span className="font-normal text-muted"> (optional)</span>}
      </label>
      <FieldContext.Provider value={{ id, describedBy: note ? noteId : undefined, invalid: !!error }}>
        {children}
      </FieldContext.Provider>
      {error ? (
        <span id={noteId} role="alert" className="text-[13px] text-loss">
          {error}
        </span>
      ) : (
        hint && (
          <span id={noteId} className="text-[13px] text-muted">
            {hint}
          </span>
        )
      )}
    </div>
  );
}

export function Switch({
  checked,
  onChange,
  label,
}: {
  checked: boolean;
  onChange: (v: boolean) => void;
  label: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
      className={cx(
        "relative inline-flex h-5 w-9 shrink-0 items-center rounded-full transition-colors",
        checked ? "bg-primary" : "bg-control/50",
      )}
    >
      <span
        className={cx(
          "inline-block size-4 rounded-full bg-surface shadow transition-transform",
          checked ? "translate-x-[18px]" : "translate-x-0.5",
        )}
      />
    </button>
  );
}

/** A compact inline select with its label. */
export function LabeledSelect({
  label,
  value,
  onChange,
  children,
}: {
  label: ReactNode;
  value: string;
  onChange: (v: string) => void;
  children: ReactNode;
}) {
  const id = useId();
  return (
    <span className="inline-flex items-center gap-2 text-[13px]">
      <label htmlFor={id} className="text-muted">
        {label}
      </label>
      <select
        id={id}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="h-7 rounded-md border border-control/60 bg-elevated px-2 text-[13px] text-ink"
      >
        {children}
      </select>
    </span>
  );
}
