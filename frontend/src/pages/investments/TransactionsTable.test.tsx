import { render, screen, within } from "@testing-library/react";
import type { TransactionRow } from "@/data/records";
import { inr } from "@/engines/money";
import { TransactionsTable } from "./TransactionsTable";

let id = 0;
const row = (date: string, patch: Partial<TransactionRow> = {}): TransactionRow => ({
  id: ++id,
  instrument_id: 1,
  member_id: 1,
  folio: null,
  date,
  type: "sip",
  units: 10,
  price: 100,
  amount_minor: 100000,
  note: null,
  source: "cas",
  source_ref: null,
  ...patch,
});

/** n monthly rows from April 2025 on; the last ones fall in FY 2026-27 when n > 12. */
const monthly = (n: number) =>
  Array.from({ length: n }, (_, i) => {
    const m = 3 + i;
    return row(`${2025 + Math.floor(m / 12)}-${String((m % 12) + 1).padStart(2, "0")}-05`);
  });

const table = (rows: TransactionRow[]) =>
  render(<TransactionsTable transactions={rows} money={(n) => inr(n)} onEdit={() => {}} onDelete={() => {}} />);

describe("TransactionsTable", () => {
  it.each([
    [12, "one year", false],
    [13, "two years", true],
  ])("%i rows over %s: folded %s", (n, _, folded) => {
    table(monthly(n));
    expect(screen.queryByText(/Earlier years are folded/) !== null).toBe(folded);
    if (folded) {
      expect(screen.getByText(/^Showing FY 2026-27/)).toBeInTheDocument();
      expect(screen.getByRole("button", { name: "Expand all 2 years" })).toBeInTheDocument();
      // Only the newest year's single row shows; the older year is one group row.
      expect(screen.getAllByRole("button", { name: /^Edit / })).toHaveLength(1);
    } else {
      expect(screen.getAllByRole("button", { name: /^Edit / })).toHaveLength(12);
    }
  });

  it("shows money received with a plus, sources by their badges and the newest first", () => {
    table([
      row("2025-05-01", { type: "buy", source: "manual" }),
      row("2025-06-01", { type: "dividend", units: 0, price: null, amount_minor: -25000, source: "yahoo-dividend" }),
      row("2025-06-01", { type: "sip", source: "sip", note: "Not found in CAS (statement to 2025-06-30)" }),
      row("2025-07-01", { type: "demerger_in", source: "demerger" }),
    ]);
    const lines = screen.getAllByRole("row").slice(1);
    expect(lines.map((l) => within(l).getAllByRole("cell")[1].textContent)).toEqual(["Demerger in", "SIP", "Dividend", "Buy"]);
    expect(within(lines[2]).getByTitle("Money you received")).toHaveTextContent("+₹250");
    expect(within(lines[2]).getByText("Yahoo")).toBeInTheDocument();
    expect(within(lines[1]).getByText("Not in CAS")).toBeInTheDocument();
    expect(within(lines[3]).getByText("Manual")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /^Delete Dividend on / })).toBeInTheDocument();
  });

  it("says when there is nothing", () => {
    table([]);
    expect(screen.getByText("No transactions yet.")).toBeInTheDocument();
  });
});
