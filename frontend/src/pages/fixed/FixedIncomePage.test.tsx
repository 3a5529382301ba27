import { screen, within } from "@testing-library/react";
import { withLedger } from "@/test/fakeShell";
import { addMonths, todayIso } from "@/engines/dates";
import { inrShort } from "@/engines/money";
import { renderInApp } from "@/pages/assets/testPage";
import { FixedIncomePage } from "./FixedIncomePage";

const ledger = withLedger();
const today = todayIso();

function addAsset(id: number, member: number | null, type: string, name: string, data: Record<string, unknown>, closed = 0) {
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (?,?,?,?, 'HDFC Bank', 'INR', ?, ?)")
    .run(id, member, type, name, JSON.stringify(data), closed);
}

beforeEach(() => {
  localStorage.clear();
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi Kumar', 'self', 1), (2, 'Meera', 'spouse', 2)");
});

test("an empty family ledger offers to add the first holding", async () => {
  renderInApp(<FixedIncomePage />);
  expect(await screen.findByText("No fixed income or savings yet")).toBeInTheDocument();
});

test("a member with nothing gets the member empty state", async () => {
  addAsset(1, 1, "fd", "Ravi FD", { principal: 1000, rate: 7, start: today, maturity: addMonths(today, 12) });
  localStorage.setItem("brisvale.member", "2");
  renderInApp(<FixedIncomePage />);
  expect(await screen.findByText("Nothing here for Meera")).toBeInTheDocument();
  expect(screen.getByRole("button", { name: "Show whole family" })).toBeInTheDocument();
  expect(screen.getByText("You're viewing one member's ledger.")).toBeInTheDocument();
});

test("a redeemed FD sits under Redeemed, out of the summary and the 90-day card", async () => {
  const soon = addMonths(today, 1);
  addAsset(1, 1, "fd", "Open FD", { principal: 100000, rate: 7, start: addMonths(today, -11), maturity: soon, tds_from: "none" });
  addAsset(2, 2, "fd", "Closed FD", { principal: 50000, rate: 7, start: addMonths(today, -11), maturity: soon, closed: { date: today, amount: 53000 } }, 1);
  renderInApp(<FixedIncomePage />);
  const due = await screen.findByRole("heading", { name: "Due in the next 90 days" });
  const dueCard = due.closest("section")!;
  expect(within(dueCard).getByText("Open FD")).toBeInTheDocument();
  expect(within(dueCard).queryByText("Closed FD")).toBeNull();
  expect(screen.getByText("1 account")).toBeInTheDocument();
  const block = document.getElementById("fixed-fd")!;
  expect(within(block).getByRole("button", { name: /Redeemed/ })).toBeInTheDocument();
  expect(within(block).queryByText("Closed FD")).toBeNull();
  expect(screen.getByRole("heading", { name: "Maturing, month by month" })).toBeInTheDocument();
  expect(screen.getByRole("button", { name: /Renew Open FD/ })).toBeInTheDocument();
});

test("without maturity dates there is no ladder and nothing to come back", async () => {
  addAsset(1, 1, "epf", "EPF · Infosys", { balance: 500000, as_of: addMonths(today, -7) });
  renderInApp(<FixedIncomePage />);
  expect(await screen.findByText("nothing has a maturity date")).toBeInTheDocument();
  expect(screen.queryByRole("heading", { name: "Maturing, month by month" })).toBeNull();
  // The tables follow the figures once those are painted.
  expect(await screen.findByText("update")).toBeInTheDocument();
  expect(screen.getByRole("button", { name: "+ PPF" })).toBeInTheDocument();
});

test("Earned is the sum of the Interest cells, and says how much of it was already paid out", async () => {
  const deposit = { rate: 7.5, start: addMonths(today, -14), maturity: addMonths(today, 22), compounding: "quarterly", tds_from: "none" };
  addAsset(1, 1, "fd", "Payout FD", { ...deposit, principal: 500000, payout: "payout", payout_freq: "quarterly" });
  addAsset(2, 2, "fd", "Cumulative FD", { ...deposit, principal: 300000 });
  renderInApp(<FixedIncomePage />);
  const block = await screen.findByRole("table", {}, { timeout: 15_000 });
  const column = within(block)
    .getAllByRole("columnheader")
    .findIndex((h) => h.textContent?.startsWith("Interest"));
  const interest = (name: string) => {
    const cell = within(block).getByText(name).closest("tr")!.querySelectorAll("th, td")[column];
    return Number(/₹([\d,]+)/.exec(cell.textContent ?? "")![1].replace(/,/g, ""));
  };
  const paidOut = interest("Payout FD");
  const rows = paidOut + interest("Cumulative FD");
  // All of the payout deposit's interest has left it: its Interest cell is what was paid out.
  expect(paidOut).toBeGreaterThan(30_000);
  const earned = screen.getByText("Earned").parentElement!;
  expect(earned.children[1].textContent).toBe(inrShort(rows));
  expect(earned.children[2].textContent).toContain(`${inrShort(paidOut)} of it already paid out`);
});
