import { render, screen } from "@testing-library/react";
import type { MonthRow } from "@/engines/growth";
import { MonthChart } from "./MonthChart";

const row = (key: string, parts: Partial<MonthRow> = {}): MonthRow => ({
  key,
  a: `${key}-01`,
  b: `${key}-28`,
  partial: false,
  nwStart: 0,
  nwEnd: 0,
  change: 0,
  earned: 0,
  ret: null,
  added: 0,
  withdrawn: 0,
  borrowed: 0,
  repaid: 0,
  newMoney: 0,
  fromIncome: 0,
  notFromIncome: 0,
  corrected: 0,
  stale: [],
  ...parts,
});

test.each([
  ["an empty year", [row("2026-04"), row("2026-05")], true],
  ["a year of paise", [row("2026-04", { earned: 0.3, change: 0.3 }), row("2026-05", { notFromIncome: -0.2, change: -0.2 })], true],
  ["a month with money", [row("2026-04"), row("2026-05", { fromIncome: 25_000, change: 25_000 })], false],
])("%s: the empty state instead of an axis of ₹0 (%#)", (_, rows, empty) => {
  render(<MonthChart rows={rows} selected="2026-05" onSelect={() => {}} />);
  expect(!!screen.queryByText("Month-by-month changes appear once there is some history.")).toBe(empty);
  expect(!!screen.queryByRole("img", { name: "Net worth change by month" })).toBe(!empty);
});
