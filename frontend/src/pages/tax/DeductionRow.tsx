import { useEffect, useRef, useState } from "react";
import { inr, parseAmount } from "@/engines/money";
import type { TaxItem } from "@/engines/taxRules";
import { cx, TextInput } from "@/ui";

export const isEditable = (item: TaxItem) => item.source !== "auto" || item.key.endsWith(":other") || item.key.endsWith(":parents");

/** The amount a box's text stands for: null when empty, undefined when it is no amount. */
export function readBox(text: string): number | null | undefined {
  if (!text.trim()) return null;
  return parseAmount(text) ?? undefined;
}

const boxText = (amount: number | null) => (amount === null || amount === 0 ? "" : String(amount));

/** One line of a deduction section: the ledger's amount, or a box for what only statements tell. */
export function DeductionRow({ item, onSave }: { item: TaxItem; onSave: (key: string, amount: number | null) => void }) {
  const [text, setText] = useState(() => boxText(item.amount));
  const stored = item.source === "entered" ? item.amount : null;
  // What this box sent that the figures have not shown back yet: the ledger's figures reach the
  // page a moment after a write, and figures read before it landed must not put the older amount
  // back in the box, nor make a later edit look unchanged.
  const pending = useRef<{ amount: number | null } | null>(null);
  // The box's text as last typed, ahead of the render that shows it.
  const typed = useRef(text);
  const show = (next: string) => {
    typed.current = next;
    setText(next);
  };
  useEffect(() => {
    pending.current = null;
  }, [item.key]);
  // A box shows this member's and year's amount whenever it changes, never one typed elsewhere.
  useEffect(() => {
    if (pending.current) {
      if (stored !== pending.current.amount) return;
      const sent = pending.current.amount;
      pending.current = null;
      // Typed over again before its amount came back: what is typed now stays, to be saved in turn.
      if (readBox(typed.current) !== sent) return;
    }
    show(boxText(item.amount));
  }, [item.amount, item.key, stored]);
  const editable = isEditable(item);
  const [error, setError] = useState("");
  const commit = () => {
    const amount = readBox(text);
    // Nothing is stored while the box shows an error: not the old amount's replacement, not a negative.
    if (amount === undefined) return setError("Enter an amount, like 1.5L or 1,50,000");
    if (amount !== null && amount < 0) return setError(`${item.label} can't be negative`);
    setError("");
    if (amount === (pending.current ? pending.current.amount : stored)) return;
    pending.current = { amount };
    onSave(item.key, amount);
  };
  return (
    <tr>
      <td className="py-2 pr-3">
        <div className="font-semibold text-ink">{item.label}</div>
        {item.detail && <div className="text-[12px] text-muted">{item.detail}</div>}
      </td>
      <td className="w-44 py-2 text-right">
        {editable ? (
          <TextInput
            inputMode="decimal"
            placeholder="Add amount"
            aria-label={`Amount for ${item.label}`}
            value={text}
            invalid={!!error}
            onChange={(e) => {
              show(e.target.value);
              const next = readBox(e.target.value);
              if (error && next !== undefined && (next === null || next >= 0)) setError("");
            }}
            onBlur={commit}
            onKeyDown={(e) => {
              if (e.key === "Enter") e.currentTarget.blur();
            }}
            className={cx("num text-right", item.source === "missing" && "border-dashed")}
          />
        ) : (
          <span className="num">{inr(item.amount ?? 0)}</span>
        )}
        {editable && error && (
          <div role="alert" className="mt-1 text-left text-[12px] text-loss">
            {error}
          </div>
        )}
      </td>
    </tr>
  );
}
