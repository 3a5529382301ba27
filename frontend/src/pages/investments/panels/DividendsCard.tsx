/** The dividends of a share or ETF by financial year, with yield on cost, kept in step with the market's history. */
import { dividendsByYear, dividendYield, isDividendPayout, totalDividends, trailingYield } from "@/engines/corporateActions";
import { fyLabel, fyOf, todayIso } from "@/engines/dates";
import { yieldText } from "@/engines/holdingNotices";
import { ExpandAllToggle, groupByFy, useYearFolding, YearGroupRows } from "@/pages/shared/yearFolding";
import { SectionCard } from "@/ui";
import { isRupee } from "../holdingText";
import { DividendRow, isBeforeTds } from "./DividendRow";
import type { HoldingPanelProps } from "./types";
import { useDividendHistory } from "./panelQueries";
import { useDividendSync } from "./useDividendSync";

export function DividendsCard({ position, transactions, money, onChanged }: Omit<HoldingPanelProps, "memberName">) {
  const inst = position.instrument;
  const history = useDividendHistory(inst.symbol);
  useDividendSync(inst.id, position.memberId, transactions, history.data, onChanged);

  const today = todayIso();
  const payouts = transactions.filter(isDividendPayout).sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id));
  const groups = groupByFy(payouts, (t) => t.date);
  const folding = useYearFolding(groups.map((g) => g.fy));
  const total = totalDividends(transactions);
  const fy = fyOf(today);
  const byYear = dividendsByYear(transactions);
  const thisYear = byYear.find((y) => y.fy === fy)?.amount ?? 0;
  const largest = Math.max(1, ...byYear.map((y) => y.amount));
  const trailing = trailingYield(transactions, today);

  const stats =
    total > 0
      ? [
          { label: "received", value: money(total) },
          { label: `in ${fyLabel(fy)}`, value: money(thisYear) },
          ...(trailing !== null ? [{ label: "on cost, last 12 months", value: yieldText(trailing) }] : []),
        ]
      : [];

  let body;
  if (!payouts.length) {
    const text = !inst.symbol
      ? "No ticker to look up dividends. Add any you received as a transaction."
      : history.isLoading
        ? "Checking Yahoo for past dividends…"
        : history.isError
          ? "Couldn't reach Yahoo for past dividends. Add any you received as a transaction."
          : "No dividends while you've held this.";
    body = <p className="px-5 py-6 text-muted">{text}</p>;
  } else {
    body = (
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead>
            <tr className="text-left text-[12px] text-muted">
              <th className="px-3 py-2 font-medium">Year</th>
              <th className="hidden px-3 py-2 text-right font-medium md:table-cell">Units × per share</th>
              <th className="px-3 py-2 text-right font-medium">Amount</th>
            </tr>
          </thead>
          <tbody>
            <YearGroupRows
              groups={groups}
              isOpen={folding.isOpen}
              toggle={folding.toggle}
              noun={["payout", "payouts"]}
              row={(t) => <DividendRow key={t.id} row={t} transactions={transactions} currency={inst.currency} money={money} onChanged={onChanged} />}
              summary={(g) => {
                const amount = g.rows.reduce((s, t) => s - t.amount_minor / 100, 0);
                const yields = g.rows.map((t) => dividendYield(transactions, t));
                const every = yields.every((y) => y !== null);
                return (
                  <>
                    <td className="hidden px-3 py-2 text-right text-muted md:table-cell">
                      {every && <span title="Dividends this year ÷ what you paid for the shares (yield on cost)">{yieldText(yields.reduce((s, y) => s + (y ?? 0), 0))}</span>}
                    </td>
                    <td className="px-3 py-2 text-right">
                      <div className="num font-medium">{money(amount)}</div>
                      <div aria-hidden className="mt-1 ml-auto h-1 w-24 rounded-full bg-line">
                        <div className="h-1 rounded-full bg-accent" style={{ width: `${Math.max(0, Math.min(100, (amount / largest) * 100))}%` }} />
                      </div>
                    </td>
                  </>
                );
              }}
            />
          </tbody>
        </table>
      </div>
    );
  }

  return (
    <SectionCard
      title="Dividends"
      sub="Paid out to you. Already part of this holding's XIRR."
      stats={stats}
      action={groups.length > 1 ? <ExpandAllToggle all={folding.all} setAll={folding.setAll} years={groups.length} /> : undefined}
    >
      {body}
      {payouts.some(isBeforeTds) && (
        <p className="border-t border-line px-5 py-3 text-[12px] text-muted">
          Amounts marked "before TDS" come from Yahoo: units you held the day before each ex-date × the dividend per share.
          {isRupee(inst.currency)
            ? " Companies take off 10% TDS once their dividends to you pass ₹10,000 in a year (₹5,000 before April 2025)."
            : " Tax withheld abroad isn't taken off."}{" "}
          Change an amount to what reached your bank.
        </p>
      )}
    </SectionCard>
  );
}
