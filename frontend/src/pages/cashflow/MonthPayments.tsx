import { ChevronRight } from "lucide-react";
import { useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { jsonPath, jsonRemove, jsonSet } from "@/data/jsonEdit";
import type { LedgerItem, LedgerMonth } from "@/engines/cashLedger";
import { todayIso } from "@/engines/dates";
import { incomeByMonth, type Income, type MonthItem } from "@/engines/income";
import { inr, inrShort } from "@/engines/money";
import { Badge, Button, cx, TextInput, useToast, failureToast } from "@/ui";
import { readCorrection } from "./monthCorrection";
import { dayMonth, monthLong } from "./monthText";

const GROUPS: ReadonlyArray<{ label: string; kinds: ReadonlyArray<LedgerItem["kind"]> }> = [
  { label: "SIPs & regular", kinds: ["sip"] },
  { label: "Lump sums", kinds: ["lump"] },
  { label: "Taken out of investments", kinds: ["out"] },
  { label: "Loans", kinds: ["emi", "loan"] },
  { label: "Premiums", kinds: ["premium"] },
];

/** One income entry of the month, with its correction box while open. */
function IncomeEntry({ item, month }: { item: MonthItem; month: string }) {
  const [text, setText] = useState<string | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const target = { table: "income" as const, id: item.id };
  const path = jsonPath("overrides", month);

  const write = async (run: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await run();
      setText(null);
      await invalidate();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };
  const save = () => {
    const read = readCorrection(text ?? "");
    if ("error" in read) return setError(read.error);
    setError("");
    void write(() => jsonSet(target, path, read.amount));
  };

  return (
    <li className="flex flex-wrap items-center gap-2 py-1.5">
      <span className="min-w-0 flex-1 truncate text-[13px] text-ink">{item.name}</span>
      {text === null ? (
        <>
          {item.corrected && <Badge tone="outline">corrected</Badge>}
          <span className="num text-[13px] font-semibold">{inr(item.amount)}</span>
          <Button variant="ghost" onClick={() => setText(item.amount ? String(Math.round(item.amount * 100) / 100) : "")}>
            Correct
          </Button>
          {item.corrected && (
            <Button variant="ghost" disabled={busy} onClick={() => void write(() => jsonRemove(target, path))}>
              Reset
            </Button>
          )}
        </>
      ) : (
        <form
          className="flex flex-wrap items-start gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            save();
          }}
        >
          <div className="flex flex-col gap-1">
            <TextInput
              autoFocus
              className="w-36"
              inputMode="decimal"
              aria-label={`${item.name} received in ${month}`}
              invalid={!!error}
              value={text}
              onChange={(e) => {
                setText(e.target.value);
                setError("");
              }}
            />
            {error && (
              <span role="alert" className="text-[12px] text-loss">
                {error}
              </span>
            )}
          </div>
          <Button type="submit" disabled={busy}>
            Save
          </Button>
          <Button
            variant="ghost"
            type="button"
            onClick={() => {
              setText(null);
              setError("");
            }}
          >
            Cancel
          </Button>
        </form>
      )}
    </li>
  );
}

/** A month's payments: income on the left with its corrections, where it went on the right. */
export function MonthPayments({ month, incomes }: { month: LedgerMonth; incomes: ReadonlyArray<Income> }) {
  const [open, setOpen] = useState(false);
  const year = month.key.slice(0, 4);
  const long = `${monthLong(month.key)} ${year}`;
  const entries = incomeByMonth(incomes, [month.key], month.partial ? todayIso() : undefined).get(month.key)?.items ?? [];
  const fromSalary = month.incomeItems.filter((i) => i.kind === "salary");
  return (
    <section className="border-t border-line">
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)} className="flex w-full items-center gap-2 px-5 py-3 text-left text-[14px] font-medium text-ink hover:bg-soft">
        {long}: each payment, and correct its income <ChevronRight aria-hidden className={cx("size-4 transition-transform", open && "rotate-90")} />
      </button>
      {open && (
        <div className="grid gap-6 px-5 pb-5 md:grid-cols-2">
          <div>
            <h4 className="mb-1 text-[13px] font-semibold text-ink">Income · {long}</h4>
            {entries.length === 0 && fromSalary.length === 0 ? (
              <p className="text-[13px] text-muted">No income this month.</p>
            ) : (
              <ul className="divide-y divide-line">
                {entries.map((item) => (
                  <IncomeEntry key={item.id} item={item} month={month.key} />
                ))}
                {fromSalary.map((i, n) => (
                  <li key={`s${n}`} className="flex items-center justify-between py-1.5 text-[13px]">
                    <span>{i.label}</span>
                    <span className="num font-semibold">{inr(i.amount)}</span>
                  </li>
                ))}
              </ul>
            )}
          </div>
          <div>
            <h4 className="mb-1 text-[13px] font-semibold text-ink">Where it went</h4>
            {GROUPS.map((g) => {
              const items = month.items.filter((i) => g.kinds.includes(i.kind));
              if (!items.length) return null;
              const total = items.reduce((s, i) => s + i.amount, 0);
              return (
                <div key={g.label} className="mb-2">
                  <div className="text-[12px] font-semibold text-muted">
                    {g.label} · {inrShort(total)}
                  </div>
                  <ul>
                    {items.map((i, n) => (
                      <li key={n} className="flex items-center gap-2 py-0.5 text-[13px]">
                        <span className="min-w-0 flex-1 truncate">{i.label}</span>
                        <span className="text-muted">{dayMonth(i.date)}</span>
                        <span className="num w-24 text-right">{inr(i.amount)}</span>
                      </li>
                    ))}
                  </ul>
                </div>
              );
            })}
            <div className="flex items-center justify-between border-t border-line pt-1.5 text-[13px]">
              <span>Spent (worked out)</span>
              <span className="num font-semibold">{inr(month.spent)}</span>
            </div>
            {month.fromOther > 0.5 && (
              <div className="flex items-center justify-between pt-1 text-[13px] text-muted">
                <span>More went out than came in: from a bank balance or money not recorded as income</span>
                <span className="num">{inr(month.fromOther)}</span>
              </div>
            )}
          </div>
        </div>
      )}
    </section>
  );
}
