import { render, screen, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { cashLedger, summarizeLedger } from "@/engines/cashLedger";
import { monthRows, type Track, type YearRowWithDebt } from "@/engines/growth";
import { parseIncome } from "@/engines/income";
import { YearIncome } from "@/pages/reports/YearIncome";
import { YearSummaryCard } from "./YearSummaryCard";

const salary = parseIncome({ id: 1, member_id: 1, kind: "salary", name: "Salary", amount: 100000, frequency: "monthly", start: "2024-01-01", end_date: null, data: "{}" });
const fund = (money: Track["money"]): Track => ({
  key: "1:1",
  label: "Index fund",
  bucket: "mf_equity",
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: () => 0,
  money,
  capital: money,
});
test.each<[string, Track["money"], string, string]>([
  ["instalments only", [
    { date: "2025-04-05", amount: 30000 },
    { date: "2025-05-05", amount: 30000 },
  ], "₹60,000", "₹0"],
  // The sale in May takes out more than went in: May's new money is below zero, so only April's
  // instalment came from income, and the rest shows as money not from income.
  ["instalments and a sale", [
    { date: "2025-04-05", amount: 30000 },
    { date: "2025-05-05", amount: 30000 },
    { date: "2025-05-20", amount: -150000 },
  ], "₹30,000", "−₹1.20 L"],
])("Cash flow and Reports show one saved-from-income for a year: %s", (_, money, shown, notFromIncome) => {
  const asOf = "2025-06-15";
  const months = cashLedger({ tracks: [fund(money)], incomes: [salary], holdings: [], months: ["2025-04", "2025-05"], asOf });
  const S = summarizeLedger(months);
  // The month rows the card draws, from the same tracks and the ledger's shortfalls, as the page builds them.
  const rows = monthRows([fund(money)], [], 3, asOf, new Map(months.map((m) => [m.key, m.fromOther]))).filter((r) => r.key < "2025-06");
  expect(rows.reduce((s, r) => s + r.fromIncome, 0)).toBeCloseTo(S.savedFromIncome, 6);
  const cash = render(<YearSummaryCard label="FY 2025-26" lastMonth="2025-05" rows={rows} summary={S} hasIncome />).container;
  const year = { a: "2025-04-01", b: "2025-05-31" } as YearRowWithDebt;
  const reports = render(
    <MemoryRouter>
      <YearIncome row={year} incomeFor={() => S} />
    </MemoryRouter>,
  ).container;

  const cashRow = within(cash).getByText("Saved from income").closest<HTMLElement>("div.flex")!;
  const cashFigure = cashRow.querySelector(".num")!.textContent!;
  expect(cashFigure).toBe(shown);
  const reportsText = within(reports).getByText(/^Saved from income/).textContent!;
  expect(reportsText.startsWith(`Saved from income ${cashFigure}`)).toBe(true);
  // One share of income, the same on both screens.
  expect(within(cashRow).getByText(/% of .* income$/).textContent!.startsWith(reportsText.split(" · ")[1])).toBe(true);
  const otherRow = within(cash).getByText("Not from income").closest<HTMLElement>("div.flex")!;
  expect(otherRow.querySelector(".num")!.textContent).toBe(notFromIncome);
  expect(screen.queryAllByText("Saved from income")).toHaveLength(1);
  expect(screen.queryByText("From income")).toBeNull();
});
