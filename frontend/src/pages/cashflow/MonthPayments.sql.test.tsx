import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { LedgerMonth } from "@/engines/cashLedger";
import { parseIncome } from "@/engines/income";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { readCorrection } from "./monthCorrection";
import { MonthPayments } from "./MonthPayments";

describe("readCorrection", () => {
  it.each([
    ["", { amount: 0 }],
    ["   ", { amount: 0 }],
    ["0", { amount: 0 }],
    ["1.2 lakh", { amount: 120000 }],
    ["95,000", { amount: 95000 }],
    ["9o,000", { error: "Enter an amount, or leave it empty to skip this month." }],
    ["abc", { error: "Enter an amount, or leave it empty to skip this month." }],
    ["-20000", { error: "The amount received can't be negative." }],
    ["−20,000", { error: "The amount received can't be negative." }],
  ])("%j", (text, want) => expect(readCorrection(text)).toEqual(want));
});

const month: LedgerMonth = {
  key: "2025-03",
  a: "2025-02-28",
  b: "2025-03-31",
  income: 185000,
  takenOut: 0,
  sip: 0,
  lump: 0,
  emiInterest: 0,
  emiPrincipal: 0,
  premiums: 0,
  loanTaken: 0,
  spent: 185000,
  fromOther: 0,
  saved: 0,
  fromIncome: 0,
  growth: 0,
  corrected: 0,
  projected: false,
  partial: false,
  items: [],
  incomeItems: [],
};

describe.skipIf(!haveSchema)("correcting a month's income", () => {
  const ledger = withLedger();
  const data = () => JSON.parse((ledger.db.prepare("SELECT data FROM income WHERE id = 7").get() as { data: string }).data);

  beforeEach(() => {
    ledger.db
      .prepare("INSERT INTO income(id, member_id, kind, name, amount, frequency, start, data) VALUES (7, NULL, 'salary', 'Salary', 185000, 'monthly', '2024-04-01', ?)")
      .run(JSON.stringify({ overrides: { "2025-01": 90000 } }));
  });

  const open = () => {
    const row = ledger.db.prepare("SELECT * FROM income WHERE id = 7").get() as never;
    renderPage(<MonthPayments month={month} incomes={[parseIncome(row)]} />);
    fireEvent.click(screen.getByRole("button", { name: /March 2025: each payment/ }));
    fireEvent.click(screen.getByRole("button", { name: "Correct" }));
    return screen.getByLabelText("Salary received in 2025-03") as HTMLInputElement;
  };

  test("an unreadable amount shows a field error and writes nothing", async () => {
    const box = open();
    fireEvent.change(box, { target: { value: "1,85,00o" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Enter an amount, or leave it empty to skip this month.");
    expect(data()).toEqual({ overrides: { "2025-01": 90000 } });
  });

  test("an empty box skips the month, in place of the row as stored now", async () => {
    const box = open();
    // Written after the page read the row: must survive the correction.
    ledger.db.prepare("UPDATE income SET data = json_set(data, '$.raises', json('[{\"from\":\"2025-06-01\",\"amount\":200000}]')) WHERE id = 7").run();
    fireEvent.change(box, { target: { value: "" } });
    fireEvent.submit(box.closest("form")!);
    await waitFor(() => expect(data().overrides).toEqual({ "2025-01": 90000, "2025-03": 0 }));
    expect(data().raises).toEqual([{ from: "2025-06-01", amount: 200000 }]);
  });

  test("Reset removes only that month's correction", async () => {
    ledger.db.prepare("UPDATE income SET data = ? WHERE id = 7").run(JSON.stringify({ overrides: { "2025-01": 90000, "2025-03": 0 } }));
    const row = ledger.db.prepare("SELECT * FROM income WHERE id = 7").get() as never;
    renderPage(<MonthPayments month={month} incomes={[parseIncome(row)]} />);
    fireEvent.click(screen.getByRole("button", { name: /March 2025: each payment/ }));
    expect(screen.getByText("corrected")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Reset" }));
    await waitFor(() => expect(data()).toEqual({ overrides: { "2025-01": 90000 } }));
  });
});
