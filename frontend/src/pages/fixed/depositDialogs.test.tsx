import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { loadPortfolio } from "@/data/portfolio";
import { addMonths, todayIso } from "@/engines/dates";
import type { ManualRow } from "@/engines/portfolio";
import { withLedger } from "@/test/fakeShell";
import { renderInApp } from "@/pages/assets/testPage";
import { CorrectTermDialog } from "./CorrectTermDialog";
import { RedeemDialog } from "./RedeemDialog";
import { RenewDialog } from "./RenewDialog";

const ledger = withLedger();
const today = todayIso();

const FD = { principal: 100000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", compounding: "quarterly", tds_from: "none" };

async function holding(data: Record<string, unknown>, closed = 0): Promise<ManualRow> {
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, nominee, is_closed) VALUES (1, 1, 'fd', 'SBI FD', 'SBI', 'INR', ?, 'Priya', ?)")
    .run(JSON.stringify(data), closed);
  const { p } = await loadPortfolio(null, today);
  return [...p.manual, ...p.closedManual][0];
}
const stored = () => {
  const row = ledger.db.prepare("SELECT data, is_closed, nominee, name FROM assets WHERE id = 1").get() as { data: string; is_closed: number; nominee: string; name: string };
  return { ...row, data: JSON.parse(row.data) };
};

beforeEach(() => {
  localStorage.clear();
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1)");
});

describe("renew", () => {
  test("a matured FD proposes its maturity; a typed amount survives a date change; the old term goes into the history", async () => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderInApp(<RenewDialog holding={await holding(FD)} onClose={() => {}} onSaved={onSaved} />);
    const received = screen.getByLabelText("Received at maturity (₹)");
    expect(received).toHaveValue("107186");
    expect(screen.getByLabelText("New maturity on")).toHaveValue("01/01/2026");
    expect(screen.getByText("Full amount rolled over")).toBeInTheDocument();
    await user.clear(received);
    await user.type(received, "105000");
    const date = screen.getByLabelText("Renewed on");
    await user.clear(date);
    await user.type(date, "05/01/2025");
    await user.tab();
    expect(received).toHaveValue("105000");
    expect(screen.getByLabelText("New maturity on")).toHaveValue("05/01/2026");
    const rate = screen.getByLabelText("New interest rate (% a year)");
    await user.clear(rate);
    await user.type(rate, "7.25");
    await user.click(screen.getByRole("button", { name: "Renew" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    const { data, is_closed, nominee } = stored();
    expect(data).toEqual({
      ...FD,
      principal: 105000,
      rate: 7.25,
      start: "2025-01-05",
      maturity: "2026-01-05",
      history: [{ principal: 100000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", compounding: "quarterly", maturity_value: 105000, tds: 0, renewed_on: "2025-01-05" }],
    });
    expect([is_closed, nominee]).toEqual([0, "Priya"]);
  });

  test.each([
    ["71", "71% looks high. Did you mean 7.10%?"],
    ["", "Enter the new rate"],
  ])("a new rate of %j is refused", async (typed, message) => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderInApp(<RenewDialog holding={await holding(FD)} onClose={() => {}} onSaved={onSaved} />);
    const rate = screen.getByLabelText("New interest rate (% a year)");
    await user.clear(rate);
    if (typed) await user.type(rate, typed);
    await user.click(screen.getByRole("button", { name: "Renew" }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(onSaved).not.toHaveBeenCalled();
    expect(stored().data).toEqual(FD);
  });
});

describe("redeem", () => {
  test("before maturity it proposes today's value after TDS and warns of the penalty; it saves the closing", async () => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    const open = { ...FD, start: addMonths(today, -6), maturity: addMonths(today, 6), tds_from: "deposit", tds_rate: 10 };
    renderInApp(<RedeemDialog holding={await holding(open)} onClose={() => {}} onSaved={onSaved} />);
    expect(screen.getByText("Closed early: enter what the bank paid after the penalty and TDS")).toBeInTheDocument();
    const amount = screen.getByLabelText("Amount received (₹)");
    const proposed = Number((amount as HTMLInputElement).value);
    expect(proposed).toBeGreaterThan(103000);
    expect(proposed).toBeLessThan(104000);
    await user.clear(amount);
    await user.click(screen.getByRole("button", { name: "Mark redeemed" }));
    expect(await screen.findByText("Enter the amount")).toBeInTheDocument();
    await user.type(amount, "103,100");
    await user.click(screen.getByRole("button", { name: "Mark redeemed" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(stored()).toMatchObject({ is_closed: 1, data: { ...open, closed: { date: today, amount: 103100 } } });
  });
});

describe("correct a term", () => {
  const RENEWED = {
    ...FD,
    principal: 107186,
    rate: 7.25,
    start: "2025-01-01",
    maturity: "2026-01-01",
    history: [{ principal: 100000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", compounding: "quarterly", maturity_value: 107186, tds: 0, renewed_on: "2025-01-01" }],
  };

  test("fixing the rate and renewal date of term 1 moves the next term's start with it", async () => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderInApp(<CorrectTermDialog holding={await holding(RENEWED)} index={0} onClose={() => {}} onSaved={onSaved} />);
    expect(screen.getByRole("dialog", { name: "Correct term 1" })).toBeInTheDocument();
    expect(screen.getByLabelText("Received at maturity (₹)")).toHaveValue("107186");
    const rate = screen.getByLabelText("Interest rate (% a year)");
    await user.clear(rate);
    await user.type(rate, "7.1");
    const renewed = screen.getByLabelText("Renewed on");
    await user.clear(renewed);
    await user.type(renewed, "03/01/2025");
    await user.tab();
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Term 1 corrected"));
    const { data } = stored();
    expect(data.history[0]).toMatchObject({ rate: 7.1, renewed_on: "2025-01-03", maturity_value: 107186 });
    expect(data.start).toBe("2025-01-03");
  });

  test("a correction the engine refuses shows its sentence and writes nothing", async () => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderInApp(<CorrectTermDialog holding={await holding(RENEWED)} index={0} onClose={() => {}} onSaved={onSaved} />);
    const received = screen.getByLabelText("Received at maturity (₹)");
    await user.clear(received);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Enter what the term paid out");
    expect(stored().data).toEqual(RENEWED);
  });

  test("undo renewal brings term 1 back as the current term", async () => {
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderInApp(<CorrectTermDialog holding={await holding(RENEWED)} index={0} onClose={() => {}} onSaved={onSaved} />);
    await user.click(screen.getByRole("button", { name: "Undo renewal" }));
    expect(await screen.findByText(/Term 1 \(7\.00%, 1 Jan 2024 → 1 Jan 2025\) becomes the current term again/)).toBeInTheDocument();
    const buttons = screen.getAllByRole("button", { name: "Undo renewal" });
    await user.click(buttons[buttons.length - 1]);
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Renewal undone"));
    expect(stored().data).toEqual(FD);
  });
});
