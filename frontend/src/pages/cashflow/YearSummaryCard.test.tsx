import { render, screen, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { cashLedger, summarizeLedger } from "@/engines/cashLedger";
import type { MonthRow, Track, YearRowWithDebt } from "@/engines/growth";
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
const month = (key: string, fromIncome: number): MonthRow => ({
  key,
  a: `${key}-01`,
  b: `${key}-28`,
  partial: false,
  nwStart: 0,
  nwEnd: 0,
  change: fromIncome,
  earned: 0,
  ret: null,
  added: fromIncome,
  withdrawn: 0,
  borrowed: 0,
  repaid: 0,
  newMoney: fromIncome,
  fromIncome,
  notFromIncome: 0,
  stale: [],
});

test.each<[string, Track["money"], string]>([
  ["instalments only", [
    { date: "2025-04-05", amount: 30000 },
    { date: "2025-05-05", amount: 30000 },
  ], "₹60,000"],
  // The sale in May takes out more than went in: the year's saving from income is below zero.
  ["instalments and a sale", [
    { date: "2025-04-05", amount: 30000 },
    { date: "2025-05-05", amount: 30000 },
    { date: "2025-05-20", amount: -150000 },
  ], "−₹90,000"],
])("Cash flow and Reports show one saved-from-income for a year: %s", (_, money, shown) => {
  const months = cashLedger({ tracks: [fund(money)], incomes: [salary], holdings: [], months: ["2025-04", "2025-05"], asOf: "2025-06-15" });
  const S = summarizeLedger(months);
  // The net-worth split of the same months counts new money from income on its own terms.
  const rows = [month("2025-04", 30000), month("2025-05", 30000)];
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
  expect(within(cashRow).getByText(/of income$/).textContent).toBe(`${reportsText.split(" · ")[1]} of income`);
  // The split of net worth growth keeps its own name.
  expect(within(cash).getByText("From income")).toBeInTheDocument();
  expect(screen.queryAllByText("Saved from income")).toHaveLength(1);
});
