/**
 * A field that shows an error holds no value for its form. Fields of the kit (the date field,
 * text fields past their length) report here; a form's save goes through `useCheckedSave`, which
 * asks every field first, commits text still being typed, and runs the form's own save only when
 * no field is in error. Otherwise focus moves to the first field in error and nothing is saved.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";

export interface FieldCheck {
  /** The control to focus when the field is in error. */
  element: () => HTMLElement | null;
  /** Shows and returns the field's error ("" when none); `committed` when it just handed the form a new value. */
  check: () => { error: string; committed: boolean };
}

interface Registry {
  add: (field: FieldCheck) => () => void;
}

const FormCheckContext = createContext<Registry | null>(null);

/** Registers a field with the form around it, if any; the latest `check` is always the one asked. */
export function useFieldCheck(field: FieldCheck) {
  const registry = useContext(FormCheckContext);
  const latest = useRef(field);
  latest.current = field;
  useEffect(() => {
    if (!registry) return;
    return registry.add({ element: () => latest.current.element(), check: () => latest.current.check() });
  }, [registry]);
}

function byPosition(a: HTMLElement, b: HTMLElement) {
  return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
}

/** The first control inside `root` that shows an error, if any. */
function firstInvalid(root: HTMLElement | null) {
  return root?.querySelector<HTMLElement>('[aria-invalid="true"]') ?? null;
}

/**
 * Wraps a form's save. `save()` checks every registered field: any error → focus the first one
 * and stop; a field that just committed typed text → save again once the form has that value;
 * else the form's own save runs. After it, the first control the form itself marked invalid
 * takes focus, so a cross-field refusal lands where it must be fixed.
 */
export function useCheckedSave(onSave: () => void | Promise<void>): {
  save: () => void;
  scope: Registry;
  root: RefObject<HTMLDivElement | null>;
} {
  const fields = useRef(new Set<FieldCheck>());
  const scope = useMemo<Registry>(
    () => ({
      add(field) {
        fields.current.add(field);
        return () => {
          fields.current.delete(field);
        };
      },
    }),
    [],
  );
  const latest = useRef(onSave);
  latest.current = onSave;
  const root = useRef<HTMLDivElement | null>(null);
  const [retry, setRetry] = useState(0);
  const [attempt, setAttempt] = useState(0);

  const run = useCallback((again: boolean) => {
    const bad: HTMLElement[] = [];
    let failed = false;
    let committed = false;
    for (const field of fields.current) {
      const r = field.check();
      if (r.committed) committed = true;
      if (r.error) {
        failed = true;
        const el = field.element();
        if (el) bad.push(el);
      }
    }
    if (failed) {
      bad.sort(byPosition)[0]?.focus();
      return;
    }
    // The form only sees a committed value after it renders again; save then, once.
    if (committed && !again) {
      setRetry((n) => n + 1);
      return;
    }
    void latest.current();
    setAttempt((n) => n + 1);
  }, []);

  useEffect(() => {
    if (retry) run(true);
  }, [retry, run]);

  useEffect(() => {
    if (!attempt) return;
    const el = firstInvalid(root.current);
    if (el && !el.contains(document.activeElement)) el.focus();
  }, [attempt]);

  const save = useCallback(() => run(false), [run]);
  return { save, scope, root };
}

/** The fields inside report to the form that owns `scope`. */
export function FormCheckScope({ scope, children }: { scope: Registry; children: ReactNode }) {
  return <FormCheckContext.Provider value={scope}>{children}</FormCheckContext.Provider>;
}

/** Longest text a name or short label takes, and a note. */
export const NAME_MAX = 200;
export const NOTE_MAX = 5000;

export const tooLongText = (max: number) => `Use at most ${max.toLocaleString("en-IN")} characters`;

/**
 * The refusal for an amount typed into a field that cannot hold a negative: null when the text is
 * empty or not negative. `label` names the field the way the person sees it.
 */
export function negativeError(value: number | null, label: string): string | null {
  return value !== null && value < 0 ? `${label} can't be negative` : null;
}
