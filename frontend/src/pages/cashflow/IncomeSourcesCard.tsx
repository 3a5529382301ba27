import { Plus } from "lucide-react";
import type { LedgerSummary } from "@/engines/cashLedger";
import { addDays, fmtDate, todayIso } from "@/engines/dates";
import { INCOME_FREQUENCIES, occurrences, amountOn, type Income, type IncomeRowLike } from "@/engines/income";
import { inr, inrShort } from "@/engines/money";
import type { MemberRow } from "@/data/records";
import { Avatar, Button, Card, cx } from "@/ui";
import { dayMonth, incomeTotals } from "./monthText";

const frequencyLabel = (f: string) => (f === "once" ? "one-off" : (INCOME_FREQUENCIES.find((x) => x.value === f)?.label ?? f).toLowerCase());

/** When an income row pays: on a date, ended, next payment, or since its start. */
export function incomeWhen(income: Income, today: string, fmtDay: (d: string) => string = fmtDate): string {
  if (income.frequency === "once") return `on ${fmtDay(income.start ?? "")}`;
  if (income.end && income.end < today) return "ended";
  const next = occurrences(income, addDays(today, 400)).find((d) => d >= today);
  const when = next ? `next ${dayMonth(next)}` : `since ${income.start ? fmtDay(income.start) : "—"}`;
  const raise = [...income.raises].sort((a, b) => (a.from < b.from ? 1 : -1))[0];
  return raise ? `${when} · last raise ${fmtDay(raise.from)}` : when;
}

export function IncomeSourcesCard({
  rows,
  incomes,
  members,
  viewName,
  summary,
  onAdd,
  onOpen,
}: {
  rows: ReadonlyArray<IncomeRowLike>;
  incomes: ReadonlyArray<Income>;
  members: ReadonlyArray<MemberRow>;
  /** The one member in view, or none for the family. */
  viewName: string | null;
  summary: LedgerSummary | null;
  onAdd: () => void;
  onOpen: (row: IncomeRowLike) => void;
}) {
  const today = todayIso();
  const totals = incomeTotals(incomes, today);
  const invested = summary ? summary.sip + summary.lump : 0;
  const memberOf = (id: number | null) => members.find((m) => m.id === id);
  return (
    <Card
      title="Income sources"
      sub="Take-home amounts, after tax and deductions"
      right={
        <Button variant="secondary" onClick={onAdd}>
          <Plus aria-hidden className="size-4" /> Add income
        </Button>
      }
    >
      {rows.length === 0 ? (
        <p className="px-5 py-6 text-muted">No income added{viewName ? ` for ${viewName}` : ""} yet.</p>
      ) : (
        <>
          <div className="flex gap-8 border-b border-line px-5 py-3">
            <div>
              <div className="num text-lg font-semibold">{inrShort(totals.month)}</div>
              <div className="text-[12px] text-muted">a month</div>
            </div>
            <div>
              <div className="num text-lg font-semibold">{inrShort(totals.yearly)}</div>
              <div className="text-[12px] text-muted">a year</div>
            </div>
          </div>
          <ul className="divide-y divide-line">
            {incomes.map((income, i) => {
              const member = memberOf(income.memberId);
              const ended = income.frequency !== "once" && !!income.end && income.end < today;
              const amount = income.frequency === "once" ? income.amount : amountOn(income, today);
              return (
                <li key={income.id}>
                  <button type="button" onClick={() => onOpen(rows[i])} className="flex w-full items-center gap-3 px-5 py-2.5 text-left hover:bg-soft">
                    <div className="min-w-0 flex-1">
                      <div className={cx("truncate text-[14px] font-medium", ended ? "text-muted" : "text-ink")}>{income.name}</div>
                      <div className="flex flex-wrap items-center gap-1.5 text-[12px] text-muted">
                        {member && (
                          <>
                            <Avatar name={member.name} color={member.color} size={16} />
                            <span>{member.name.split(" ")[0]}</span>
                            <span>·</span>
                          </>
                        )}
                        <span>{frequencyLabel(income.frequency)}</span>
                        <span>·</span>
                        <span>{incomeWhen(income, today)}</span>
                      </div>
                    </div>
                    <span className="num font-semibold">{inr(amount)}</span>
                  </button>
                </li>
              );
            })}
          </ul>
          {summary && summary.income + 0.5 < invested && (
            <p className="border-t border-line px-5 py-3 text-[13px] text-warning">
              Less income is recorded ({inrShort(summary.income)}) than you invested ({inrShort(invested)}), so the gap shows as{" "}
              <b>not from income</b>. Add every salary, bonus and rent so saving is counted right.
            </p>
          )}
        </>
      )}
    </Card>
  );
}
