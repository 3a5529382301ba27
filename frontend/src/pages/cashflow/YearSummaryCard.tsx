import type { LedgerSummary } from "@/engines/cashLedger";
import type { MonthRow } from "@/engines/growth";
import { inrChange, inrShort, pct } from "@/engines/money";
import { Card } from "@/ui";
import { SplitBar } from "./SplitBar";
import { Signed } from "./Signed";
import { CORRECTED, CORRECTED_SUB, fromOtherText } from "./monthText";

const sum = (rows: ReadonlyArray<MonthRow>, k: "change" | "earned" | "newMoney" | "corrected") => rows.reduce((s, r) => s + r[k], 0);

function Row({ label, value, sub }: { label: string; value: string; sub?: string }) {
  return (
    <div className="flex items-baseline justify-between gap-3 py-1.5">
      <div>
        <div className="text-[13px] font-medium text-ink">{label}</div>
        {sub && <div className="text-[12px] text-muted">{sub}</div>}
      </div>
      <span className="num font-semibold">{value}</span>
    </div>
  );
}

/** The selected year in one card: how much net worth grew and where the income went. */
export function YearSummaryCard({ label, lastMonth, rows, summary, hasIncome }: { label: string; lastMonth: string; rows: ReadonlyArray<MonthRow>; summary: LedgerSummary; hasIncome: boolean }) {
  const last = rows[rows.length - 1];
  const complete = !!last && !last.partial && last.key === lastMonth;
  const title = label + (complete ? "" : " so far");
  if (!rows.length) {
    return (
      <Card title={title} sub="How much net worth grew" pad>
        <p className="text-muted">Nothing yet.</p>
      </Card>
    );
  }
  const change = sum(rows, "change");
  const earned = sum(rows, "earned");
  const corrected = sum(rows, "corrected");
  const S = summary;
  // One figure for the year's saving from income: the ledger's, the sum of its months' books.
  const fromIncome = S.savedFromIncome;
  const other = sum(rows, "newMoney") - fromIncome;
  const share = S.savingsRate !== null ? `${pct(S.savingsRate, 0)} of ${inrShort(S.income)} income` : undefined;
  const went: Array<[string, number]> = [
    ["Spent", S.spent],
    ["EMI interest & premiums", S.emiInterest + S.premiums],
    ["SIPs", S.sip],
    ["Lump sums", S.lump - S.fromOther],
    ["Loan principal", S.emiPrincipal],
  ];
  return (
    <Card title={title} sub="How much net worth grew: what investments earned, and new money from income or not" pad>
      <div className="num text-2xl font-semibold">
        <Signed value={change} />
      </div>
      <div className="text-[13px] text-muted">
        net worth {inrShort(rows[0].nwStart)} → {inrShort(last.nwEnd)}
      </div>
      <SplitBar className="my-3" earned={earned} fromIncome={fromIncome} notFromIncome={other} />
      <div className="divide-y divide-line">
        <Row label="Investments earned" value={inrChange(earned)} />
        <Row label="Saved from income" value={inrShort(fromIncome)} sub={hasIncome ? share : "add income to see this"} />
        <Row
          label="Not from income"
          value={other < -0.5 ? `−${inrShort(-other)}` : inrShort(other)}
          sub={other < -0.5 ? "more taken out of investments than put in from outside income" : "bank balances, gifts, sales"}
        />
        {Math.abs(corrected) >= 0.5 && <Row label={CORRECTED} value={inrChange(corrected)} sub={CORRECTED_SUB} />}
      </div>
      {hasIncome && (
        <div className="mt-4 border-t border-line pt-3">
          <h3 className="mb-1 text-[13px] font-semibold text-ink">Where the income went</h3>
          <Row label="Income" value={inrShort(S.income)} />
          {went
            .filter(([, v]) => v > 0.5)
            .map(([k, v]) => (
              <Row key={k} label={k} value={inrShort(v)} />
            ))}
          {S.fromOther > 0.5 && <p className="text-[12px] text-muted">{fromOtherText(S.fromOther, S.lump)}</p>}
        </div>
      )}
    </Card>
  );
}
