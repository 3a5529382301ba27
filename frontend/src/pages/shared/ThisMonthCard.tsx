/** This month's income, where it went and what was left over. */
import { ArrowRight } from "lucide-react";
import { Link } from "react-router";
import { useCashYear, type CashYear } from "@/state/portfolioQueries";
import { leftOverText, thisMonthSplit } from "@/engines/cashLedger";
import { fmtMonthLong, fyOf, todayIso } from "@/engines/dates";
import { inrShort, MINUS } from "@/engines/money";
import { Card, cx } from "@/ui";

const amount = (v: number) => (v < 0 ? `${MINUS}${inrShort(-v)}` : inrShort(v));

/** What the card shows, as plain figures: kept with the Overview's, and drawn before the year is worked out again. */
export interface MonthFigures {
  key: string;
  income: number;
  hasIncome: boolean;
  split: ReturnType<typeof thisMonthSplit>;
}

/** The card's figures in `year` for the month of `today`; null when the year has no such month. */
export function monthFigures(year: CashYear, today: string): MonthFigures | null {
  const month = year.months.find((m) => m.key === today.slice(0, 7));
  return month ? { key: month.key, income: month.income, hasIncome: year.hasIncome, split: thisMonthSplit(month) } : null;
}

export function ThisMonthCard({ link = true }: { link?: boolean }) {
  const today = todayIso();
  const year = useCashYear(fyOf(today), "fy");
  return year.data ? <ThisMonthFigures month={monthFigures(year.data, today)} link={link} /> : null;
}

export function ThisMonthFigures({ month, link = true }: { month: MonthFigures | null; link?: boolean }) {
  if (!month) return null;
  const { hasIncome, split } = month;
  const lines: Array<[string, number]> = [
    ...(hasIncome ? ([["Spent", split.spent]] as Array<[string, number]>) : []),
    ["Invested", split.invested],
    ["EMIs", split.emis],
    ["Premiums", split.premiums],
  ];
  const left = leftOverText(split.left, inrShort);
  return (
    <Card
      title="This month"
      sub={fmtMonthLong(month.key)}
      right={
        link && (
          <Link to="/cashflow" className="inline-flex items-center gap-1 text-[13px] whitespace-nowrap text-primary hover:underline">
            Cash flow <ArrowRight aria-hidden className="size-3.5" />
          </Link>
        )
      }
      pad
    >
      <dl className="space-y-1.5 text-[13.5px]">
        <div className="flex justify-between">
          <dt className="text-ink-2">Income</dt>
          <dd className="num font-semibold text-ink">{hasIncome ? inrShort(month.income) : "—"}</dd>
        </div>
        {lines
          .filter(([, v]) => Math.abs(v) > 0.5)
          .map(([label, v]) => (
            <div key={label} className="flex justify-between">
              <dt className="text-muted">{label}</dt>
              <dd className="num text-ink">{amount(v)}</dd>
            </div>
          ))}
      </dl>
      {hasIncome ? (
        <div className={cx("mt-3 rounded-md px-3 py-2 text-[13px]", split.left >= 0 ? "bg-soft text-ink-2" : "bg-warning-soft text-warning")}>
          <b className="num">{left.amount}</b> {left.tail}
        </div>
      ) : (
        <Link to="/cashflow" className="mt-3 inline-block text-[13px] text-primary hover:underline">
          Add your income to see what's left over
        </Link>
      )}
    </Card>
  );
}
