/**
 * The family's books for a period: one account that every screen explaining a
 * month or a year reads. For the assets and for the loans alike,
 * start + money in − money out + earned + corrections = end, each term from
 * the same valuation of each holding (its growth track). Income a holding
 * paid out (rent, interest, dividends) is the family's income, never money
 * taken out; a typed balance that replaced a worked-out one is a correction
 * on its day, never money paid, earned or saved.
 */
import { periodReturn, type PeriodReturn, type ReturnTrack } from "./xirr";

export interface Books {
  a: string;
  b: string;
  assets: PeriodReturn;
  loans: PeriodReturn;
  nwStart: number;
  nwEnd: number;
  /** What the assets earned: their change in value that no money and no correction explains. */
  earned: number;
  /** Income the assets paid out in the period (rent less running costs, interest, dividends, pensions). */
  income: number;
  borrowed: number;
  /** Loan principal paid off: what was owed, plus what was borrowed and corrected, less what is owed now. */
  repaid: number;
  /** New money: put into assets less taken out, less borrowed, plus loans repaid. */
  newMoney: number;
  /** The corrections' effect on net worth: typed balances above (or owed below) what was worked out. */
  adjusted: number;
}

/** The books of (a, b]; net worth moves by earned + newMoney + adjusted. */
export function periodBooks(assets: ReadonlyArray<ReturnTrack>, loans: ReadonlyArray<ReturnTrack>, a: string, b: string): Books {
  const r = periodReturn(assets, a, b);
  const l = periodReturn(loans, a, b);
  const borrowed = l.netIn;
  const repaid = l.start + borrowed + l.adjusted - l.end;
  return {
    a,
    b,
    assets: r,
    loans: l,
    nwStart: r.start - l.start,
    nwEnd: r.end - l.end,
    earned: r.growth,
    income: r.income,
    borrowed,
    repaid,
    newMoney: r.netIn - borrowed + repaid,
    adjusted: r.adjusted - l.adjusted,
  };
}

/**
 * The part of a month's new money that its income paid for: all of it but what had to come from
 * other money (the month's shortfall), never below nothing; none when no new money went in.
 */
export function fromIncomeOf(newMoney: number, fromOther: number): number {
  return newMoney > 0 ? Math.min(newMoney, Math.max(0, newMoney - fromOther)) : 0;
}
