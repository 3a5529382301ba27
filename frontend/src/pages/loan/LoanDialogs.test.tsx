import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test, vi } from "vitest";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { ChargeForm, PayoutForm, PrepaymentForm, RateChangeForm } from "./LoanDialogs";

const HOME = { principal: 5_000_000, rate: 8.5, months: 240, start: "2024-01-05", rate_type: "floating", kind: "Home loan" };

describe.runIf(haveSchema)("loan dialogs", () => {
  const ledger = withLedger();
  const stored = () => JSON.parse((ledger.db.prepare("SELECT data FROM assets WHERE id = 1").get() as { data: string }).data);
  const addLoan = (data: Record<string, unknown> = HOME) =>
    ledger.db.prepare("INSERT INTO assets(id, type, name, data) VALUES (1, 'loan', 'Home loan', ?)").run(JSON.stringify(data));

  async function typeDate(label: string, text: string, user: ReturnType<typeof userEvent.setup>) {
    const input = screen.getByLabelText(label);
    await user.clear(input);
    await user.type(input, text);
    await user.tab();
  }

  test("a prepayment above what was owed is refused with the amount owed; one within it is written", async () => {
    addLoan();
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderPage(<PrepaymentForm assetId={1} data={HOME} onClose={() => undefined} onSaved={onSaved} />);
    await typeDate("Paid on", "05/06/2025", user);
    await user.type(screen.getByLabelText("Amount (₹)"), "90 L");
    await user.click(screen.getByRole("button", { name: "Record prepayment" }));
    expect(screen.getByRole("alert").textContent).toMatch(/^Only ₹[\d,]+ was owed on that date$/);
    expect(stored().prepayments).toBeUndefined();

    await user.clear(screen.getByLabelText("Amount (₹)"));
    await user.type(screen.getByLabelText("Amount (₹)"), "500000");
    expect(screen.getByTestId("loan-preview").textContent).toMatch(/Saves ₹[\d,]+ of interest over the rest of the loan/);
    expect(screen.getByTestId("loan-preview").textContent).toMatch(/sooner, on/);
    await user.click(screen.getByRole("button", { name: "Record prepayment" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Prepayment recorded"));
    expect(stored().prepayments).toEqual([{ date: "2025-06-05", amount: 500000, effect: "tenure" }]);
  });

  test("a prepayment before the loan started is refused", async () => {
    addLoan();
    const user = userEvent.setup();
    renderPage(<PrepaymentForm assetId={1} data={HOME} onClose={() => undefined} onSaved={() => undefined} />);
    await typeDate("Paid on", "01/11/2023", user);
    await user.type(screen.getByLabelText("Amount (₹)"), "100000");
    await user.click(screen.getByRole("button", { name: "Record prepayment" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Pick a date after the loan started");
  });

  test.each([
    ["41", "Enter the new rate, like 8.25", null],
    ["abc", "Enter the new rate, like 8.25", null],
    ["0", null, 0],
    ["8.1", null, 8.1],
  ])("a rate of %s", async (typed, error, saved) => {
    addLoan();
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderPage(<RateChangeForm assetId={1} data={HOME} onClose={() => undefined} onSaved={onSaved} />);
    await typeDate("From", "05/02/2025", user);
    await user.type(screen.getByLabelText("New rate (% a year)"), typed);
    await user.click(screen.getByRole("button", { name: "Record rate change" }));
    if (error) {
      expect(screen.getByRole("alert")).toHaveTextContent(error);
      expect(stored().rate_changes).toBeUndefined();
    } else {
      await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Rate change recorded"));
      expect(stored().rate_changes).toEqual([{ from: "2025-02-05", rate: saved, effect: "tenure" }]);
    }
  });

  test("a charge switched away from loan insurance is no longer added to the loan", async () => {
    addLoan();
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderPage(<ChargeForm assetId={1} data={HOME} onClose={() => undefined} onSaved={onSaved} />);
    await user.selectOptions(screen.getByLabelText("What"), "insurance");
    await user.click(screen.getByRole("checkbox"));
    await user.selectOptions(screen.getByLabelText("What"), "processing_fee");
    expect(screen.getByRole("checkbox")).not.toBeChecked();
    await user.type(screen.getByLabelText("Amount (₹)"), "5900");
    await user.click(screen.getByRole("button", { name: "Add charge" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Charge added"));
    expect(stored().charges).toEqual([{ date: "2023-12-05", kind: "processing_fee", amount: 5900 }]);
  });

  test("the first payout of an education loan keeps the implicit first payout and drops first_payout", async () => {
    const study = { principal: 1_500_000, rate: 10, months: 120, start: "2028-07-05", disbursed_on: "2025-07-10", first_payout: 500_000, kind: "Education loan" };
    addLoan(study);
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderPage(<PayoutForm assetId={1} data={study} onClose={() => undefined} onSaved={onSaved} />);
    await typeDate("Paid out on", "10/07/2026", user);
    await user.type(screen.getByLabelText("Amount (₹)"), "1200000");
    await user.click(screen.getByRole("button", { name: "Record payout" }));
    expect(screen.getByRole("alert")).toHaveTextContent("That's more than the ₹15,00,000 sanctioned (₹5,00,000 already recorded)");
    await user.clear(screen.getByLabelText("Amount (₹)"));
    await user.type(screen.getByLabelText("Amount (₹)"), "400000");
    await user.click(screen.getByRole("button", { name: "Record payout" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Payout recorded"));
    const data = stored();
    expect(data.disbursals).toEqual([
      { date: "2025-07-10", amount: 500_000 },
      { date: "2026-07-10", amount: 400_000 },
    ]);
    expect(data.first_payout).toBeUndefined();
    expect(data.disbursed_on).toBe("2025-07-10");
  });

  type Dialog = typeof PrepaymentForm;
  type User = ReturnType<typeof userEvent.setup>;
  const fill = (label: string, text: string) => async (user: User) => user.type(screen.getByLabelText(label), text);
  const STAGED = { ...HOME, disbursals: [{ date: "2024-01-05", amount: 1_000_000 }] };
  test.each<[string, Dialog, string, (user: User) => Promise<void>, string | RegExp, string, string, string, Record<string, unknown>?]>([
    ["a negative prepayment", PrepaymentForm, "Record prepayment", async () => undefined, "Amount (₹)", "-5000", "Enter the amount you paid", "5000"],
    ["a negative prepayment charge", PrepaymentForm, "Record prepayment", fill("Amount (₹)", "100000"), /^Charge paid/, "-100", "The charge can't be negative", "100"],
    ["an unreadable prepayment charge", PrepaymentForm, "Record prepayment", fill("Amount (₹)", "100000"), /^Charge paid/, "abc", "Enter the charge as an amount", "0"],
    ["a negative rate", RateChangeForm, "Record rate change", async () => undefined, "New rate (% a year)", "-1", "Enter the new rate, like 8.25", "8"],
    [
      "a negative EMI",
      RateChangeForm,
      "Record rate change",
      async (user) => {
        await user.type(screen.getByLabelText("New rate (% a year)"), "9");
        await user.click(screen.getByRole("button", { name: "EMI changed" }));
      },
      /^New EMI/,
      "-45000",
      "The new EMI can't be negative",
      "45000",
    ],
    ["a negative charge", ChargeForm, "Add charge", async () => undefined, "Amount (₹)", "-590", "Enter the amount", "590"],
    ["a negative payout", PayoutForm, "Record payout", async () => undefined, "Amount (₹)", "-1000", "Enter the amount paid out", "1000", STAGED],
  ])("%s is refused under its own field, saves nothing, and the message goes once it reads right", async (_, Form, button, before, label, bad, message, good, data = HOME) => {
    addLoan(data);
    const user = userEvent.setup();
    const onSaved = vi.fn();
    renderPage(<Form assetId={1} data={data} onClose={() => undefined} onSaved={onSaved} />);
    await before(user);
    const input = screen.getByLabelText(label);
    await user.type(input, bad);
    await user.click(screen.getByRole("button", { name: button }));
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(input).toHaveAccessibleDescription(message);
    expect(input).toHaveFocus();
    expect(onSaved).not.toHaveBeenCalled();
    expect(stored()).toEqual(data);

    await user.clear(input);
    await user.type(input, good);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  test("the only payout can't be deleted", async () => {
    const staged = { principal: 1_000_000, rate: 9, months: 120, start: "2027-01-05", disbursals: [{ date: "2025-01-10", amount: 400_000 }], kind: "Home loan" };
    addLoan(staged);
    const user = userEvent.setup();
    renderPage(<PayoutForm assetId={1} data={staged} entry={staged.disbursals[0]} onClose={() => undefined} onSaved={() => undefined} />);
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(screen.getByRole("alert")).toHaveTextContent("A loan needs at least one payout");
  });
});
