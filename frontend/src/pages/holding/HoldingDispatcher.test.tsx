import { screen } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { withLedger } from "@/test/fakeShell";
import { renderInApp } from "@/pages/assets/testPage";
import { HoldingDispatcher } from "./HoldingDispatcher";

const ledger = withLedger();

beforeEach(() => {
  localStorage.clear();
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1), (2, 'Meera', 'spouse', 2)");
  const add = ledger.db.prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (?,?,?,?,?, 'INR', ?, 0)");
  add.run(1, 2, "nps", "NPS Tier I", "Protean CRA", JSON.stringify({ balance: 250000, as_of: "2025-03-31", pran: "110012345678" }));
  add.run(2, 2, "term", "HDFC Click 2 Protect", "HDFC Life", JSON.stringify({ sum_assured: 10000000, premium: 14000, end_date: "2050-01-01" }));
  add.run(3, 1, "savings", "HDFC savings", "HDFC Bank", JSON.stringify({ balance: 40000, as_of: "2020-01-01" }));
});

const at = (path: string) =>
  renderInApp(
    <Routes>
      <Route path="/:area/:id" element={<HoldingDispatcher />} />
    </Routes>,
    path,
  );

test.each([
  ["/fixed/1", "PRAN 110012345678"],
  ["/insurance/2", "cover, not counted in net worth"],
  ["/fixed/3", "Values since then are estimated."],
  ["/loans/99", "This holding isn't in your ledger any more."],
])("%s opens its page even for another member's holding", async (path, text) => {
  localStorage.setItem("brisvale.member", "1");
  at(path);
  expect(await screen.findByText(text, { exact: false })).toBeInTheDocument();
});

test("a term policy has no value chart and no path not taken", async () => {
  at("/insurance/2");
  await screen.findByText("Sum assured");
  expect(screen.queryByText("Value over time")).toBeNull();
  expect(screen.queryByRole("button", { name: "Path not taken" })).toBeNull();
  expect(screen.getByRole("button", { name: "End policy" })).toBeInTheDocument();
});

describe("a US dollar bank account", () => {
  beforeEach(() => {
    ledger.db
      .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (4, 1, 'savings', 'Citi USD', 'Citibank', 'USD', ?, 0)")
      .run(JSON.stringify({ balance: 10000, as_of: "2026-01-01" }));
  });

  const figure = (label: string) => screen.getByText(label, { selector: "div,span,dt,p" }).parentElement!.textContent;

  test("without a rate says the rate is missing and shows the balance in dollars", async () => {
    at("/fixed/4");
    expect(await screen.findByText(/No USD exchange rate yet, so this bank account's value in rupees is missing/)).toBeInTheDocument();
    expect(figure("Value today")).toContain("—");
    expect(figure("Value today")).not.toContain("₹0");
    expect(figure("Balance")).toContain("$10,000");
    expect(screen.getByText("Balance (USD)").nextElementSibling?.textContent).toBe("$10,000");
  });

  test("with a rate shows its rupee value and no notice", async () => {
    ledger.db.exec("INSERT INTO fx_rates(currency, date, rate_to_inr, source) VALUES ('USD', date('now'), 85, 'test')");
    at("/fixed/4");
    await screen.findByText("Balance (USD)");
    expect(figure("Value today")).toContain("₹8,50,000");
    expect(figure("Balance")).toContain("$10,000");
    expect(screen.queryByText(/exchange rate yet/)).toBeNull();
  });
});
