import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { todayIso } from "@/engines/dates";
import { inr } from "@/engines/money";
import { catalogValue, normalisedData } from "@/engines/portfolio";
import type { AssetRow } from "@/engines/portfolioTypes";
import { withLedger } from "@/test/fakeShell";
import { AssetEditor } from "./AssetEditor";
import { renderInApp } from "./testPage";

const ledger = withLedger();

beforeEach(() => {
  localStorage.clear();
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1), (2, 'Meera', 'spouse', 2)");
});

const membersShown = () => screen.findByRole("option", { name: "Ravi" });

const labels = () => screen.getAllByText((_, el) => el?.tagName === "LABEL").map((l) => l.textContent?.replace(" (optional)", ""));

test.each([
  ["fd", ["Name", "Belongs to", "Bank / NBFC", "FD number", "Amount deposited (₹)", "Interest rate (% a year)", "Opened on", "Matures on", "Compounding", "Interest counted", "Interest", "Issuer type", "Tax-saver FD (5-year lock-in)", "Account type", "TDS on interest", "TDS deducted", "TDS rate (%)", "Nominee", "Notes"]],
  ["ppf", ["Name", "Belongs to", "Bank or post office", "PPF account number", "Balance (₹)", "Balance on", "Total contributed (₹)", "Expected return (% a year)", "Opened on", "Nominee", "Notes"]],
  ["savings", ["Name", "Belongs to", "Bank", "Account number (last 4)", "Balance (₹)", "Currency", "Balance on", "Account type", "Nominee", "Notes"]],
  ["gold", ["Name", "Belongs to", "Form", "Weight (grams)", "Purity", "Purchase cost (₹)", "Notes"]],
  ["loan", ["Name", "Loan type", "Belongs to", "Lender", "Loan account number", "Loan amount (₹)", "Interest rate (% a year)", "Rate is", "Linked to", "Paid out", "First EMI on", "Tenure (months)", "EMI (₹)", "Outstanding today (₹)", "For property", "Notes"]],
])("the %s editor asks for its fields in order", async (type, expected) => {
  renderInApp(<AssetEditor type={type} onClose={() => {}} onSaved={() => {}} />);
  await membersShown();
  expect(labels()).toEqual(expected);
});

test.each([
  ["ppf", ["Ravi", "Meera"]],
  ["epf", ["Ravi", "Meera"]],
  ["term", ["Ravi", "Meera"]],
  ["life", ["Ravi", "Meera"]],
  ["fd", ["Ravi", "Meera", "Joint (whole family)"]],
  ["health", ["Ravi", "Meera", "Joint (whole family)"]],
  ["real_estate", ["Ravi", "Meera", "Joint (whole family)"]],
])("a %s can belong to %j", async (type, owners) => {
  renderInApp(<AssetEditor type={type} onClose={() => {}} onSaved={() => {}} />);
  await membersShown();
  const select = screen.getByLabelText("Belongs to") as HTMLSelectElement;
  expect([...select.options].map((o) => o.text)).toEqual(owners);
});

test("a term policy stored without an owner asks for one and saves nothing until it has one", async () => {
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (7, NULL, 'term', 'HDFC term', 'HDFC Life', 'INR', ?, 0)")
    .run(JSON.stringify({ sum_assured: 10000000, premium: 18000, frequency: "yearly" }));
  const asset = ledger.db.prepare("SELECT * FROM assets WHERE id = 7").get() as never;
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<AssetEditor type="term" row={asset} onClose={() => {}} onSaved={onSaved} />);
  await membersShown();
  const select = screen.getByLabelText("Belongs to") as HTMLSelectElement;
  expect([...select.options].map((o) => o.text)).toEqual(["Ravi", "Meera", "Choose a member"]);
  await user.click(screen.getByRole("button", { name: "Save changes" }));
  expect(await screen.findByText("Choose whose term policy it is")).toBeInTheDocument();
  expect(onSaved).not.toHaveBeenCalled();
  await user.selectOptions(select, "Meera");
  expect(screen.queryByText("Choose whose term policy it is")).not.toBeInTheDocument();
  await user.click(screen.getByRole("button", { name: "Save changes" }));
  await waitFor(() => expect(onSaved).toHaveBeenCalledWith(7));
  expect(ledger.db.prepare("SELECT member_id FROM assets WHERE id = 7").get()).toEqual({ member_id: 2 });
});

async function fillFd(user: ReturnType<typeof userEvent.setup>, rate: string) {
  await user.type(screen.getByLabelText("Name"), "HDFC FD 2026");
  await user.type(screen.getByLabelText("Bank / NBFC"), "HDFC Bank");
  expect(screen.getByText("HDFC Bank's published method ·", { exact: false })).toBeInTheDocument();
  await user.type(screen.getByLabelText("Amount deposited (₹)"), "100000");
  await user.type(screen.getByLabelText("Interest rate (% a year)"), rate);
  await user.type(screen.getByLabelText("Opened on"), "01/01/2026");
  await user.type(screen.getByLabelText("Matures on"), "01/01/2027");
  await user.click(screen.getByRole("button", { name: "Add FD" }));
}

test.each([
  ["0.07", "0.07% looks low. Enter the rate as a percent: 7 for 7%"],
  ["71", "71% looks high. Enter the rate as a percent, like 7.1"],
])("a rate of %s is refused and nothing is written", async (rate, message) => {
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<AssetEditor type="fd" onClose={() => {}} onSaved={onSaved} />);
  await membersShown();
  await fillFd(user, rate);
  expect(await screen.findByText(message)).toBeInTheDocument();
  expect(onSaved).not.toHaveBeenCalled();
  expect(ledger.db.prepare("SELECT count(*) AS n FROM assets").get()).toEqual({ n: 0 });
});

test("a new FD is written with its typed numbers and the member chosen", async () => {
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<AssetEditor type="fd" onClose={() => {}} onSaved={onSaved} />);
  await membersShown();
  await user.selectOptions(screen.getByLabelText("Belongs to"), "Meera");
  expect(screen.getByText("Not published for this bank. Check your FD advice; banks differ.")).toBeInTheDocument();
  await fillFd(user, "7");
  await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
  const row = ledger.db.prepare("SELECT * FROM assets").get() as Record<string, unknown>;
  expect(row).toMatchObject({ member_id: 2, type: "fd", name: "HDFC FD 2026", institution: "HDFC Bank", currency: "INR", is_closed: 0 });
  const data = JSON.parse(String(row.data));
  expect(data).toMatchObject({ principal: 100000, rate: 7, start: "2026-01-01", maturity: "2027-01-01", compounding: "quarterly", payout: "cumulative" });
  expect(data).not.toHaveProperty("payout_freq");
  expect(data).not.toHaveProperty("day_count");
  expect(onSaved).toHaveBeenCalledWith(Number(row.id));
});

test("editing keeps what the form does not show and updates the row in place", async () => {
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, nominee, is_closed) VALUES (5, 1, 'fd', 'Old FD', 'SBI', 'INR', ?, 'Priya', 0)")
    .run(JSON.stringify({ principal: 50000, rate: 6.5, start: "2024-01-01", maturity: "2025-01-01", history: [{ principal: 45000 }] }));
  const asset = ledger.db.prepare("SELECT * FROM assets WHERE id = 5").get() as never;
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<AssetEditor type="fd" row={asset} onClose={() => {}} onSaved={onSaved} />);
  expect(screen.getByRole("dialog", { name: "Edit Old FD" })).toBeInTheDocument();
  const rate = screen.getByLabelText("Interest rate (% a year)");
  await user.clear(rate);
  await user.type(rate, "6.75");
  await user.click(screen.getByRole("button", { name: "Save changes" }));
  await waitFor(() => expect(onSaved).toHaveBeenCalledWith(5));
  const row = ledger.db.prepare("SELECT data, nominee FROM assets WHERE id = 5").get() as { data: string; nominee: string };
  expect(JSON.parse(row.data)).toMatchObject({ rate: 6.75, history: [{ principal: 45000 }] });
  expect(row.nominee).toBe("Priya");
});

test.each([
  ["INR", "₹10,000"],
  ["USD", "$10,000"],
])("the footer shows a %s bank balance in its own currency", async (currency, shown) => {
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (7, 1, 'savings', 'Savings', 'Citi', ?, ?, 0)")
    .run(currency, JSON.stringify({ balance: 10000, as_of: "2026-01-01" }));
  const row = ledger.db.prepare("SELECT * FROM assets WHERE id = 7").get() as Parameters<typeof AssetEditor>[0]["row"];
  renderInApp(<AssetEditor type="savings" row={row} onClose={() => {}} onSaved={() => {}} />);
  await membersShown();
  expect(screen.getByText("Value today", { exact: false }).querySelector("b")?.textContent).toBe(shown);
});

test("Add loan previews the outstanding today that the saved loan then shows", async () => {
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<AssetEditor type="loan" onClose={() => {}} onSaved={onSaved} />);
  await membersShown();
  await user.type(screen.getByLabelText("Name"), "SBI home loan");
  await user.type(screen.getByLabelText("Loan amount (₹)"), "50,00,000");
  await user.type(screen.getByLabelText("Interest rate (% a year)"), "8.5");
  await user.type(screen.getByLabelText("First EMI on"), "05/10/2019");
  await user.tab();
  const footer = () => screen.queryByText((_, el) => el?.tagName === "SPAN" && /^Outstanding today ≈/.test(el.textContent ?? ""))?.textContent ?? "";
  const previewed = () => footer().replace(/.*≈\s*/, "");
  // Once the first EMI is in, years of EMIs are paid: far less than the whole sum is owed.
  await waitFor(() => expect(previewed()).toMatch(/^₹[\d,]+$/));
  await waitFor(() => expect(previewed()).not.toBe(inr(5000000)));

  await user.click(screen.getByRole("button", { name: "Add loan" }));
  await waitFor(() => expect(onSaved).toHaveBeenCalled());
  const stored = ledger.db.prepare("SELECT * FROM assets").get() as AssetRow;
  const type = ASSET_TYPE_BY_KEY.loan;
  const saved = catalogValue(type, normalisedData(stored), { asOf: todayIso(), goldPerGram: null, fx: () => 1, rates: {} }).value;
  expect(previewed()).toBe(inr(saved));
});
