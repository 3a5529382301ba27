// Run with: npx vitest bench --run src/engines/loans
import { bench, describe } from "vitest";
import { addMonths } from "../dates";
import { loanSchedule } from "./schedule";

function bigLoan() {
  const rate_changes = Array.from({ length: 50 }, (_, i) => ({ from: addMonths("2020-02-20", i * 7), rate: 7 + (i % 5) * 0.25, effect: i % 2 ? "emi" : "tenure" }));
  const prepayments = Array.from({ length: 50 }, (_, i) => ({ date: addMonths("2020-03-15", i * 7), amount: 25_000, effect: i % 3 ? "tenure" : "emi" }));
  return { principal: 10_000_000, rate: 8, months: 360, start: "2020-01-05", disbursed_on: "2019-12-05", rate_changes, prepayments };
}

describe("30-year loan, 50 rate changes, 50 prepayments", () => {
  bench("first build (new data object each time)", () => {
    loanSchedule(bigLoan());
  });
  const cached = bigLoan();
  loanSchedule(cached);
  bench("second call on the same data (cached)", () => {
    loanSchedule(cached);
  });
});
