import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { todayIso } from "@/engines/dates";
import { withLedger } from "@/test/fakeShell";
import { CloseDialog } from "./CloseDialog";
import { renderInApp } from "./testPage";

const ledger = withLedger();

beforeEach(() => {
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1)");
  ledger.db
    .prepare("INSERT INTO assets(id, member_id, type, name, currency, data, is_closed) VALUES (1, 1, 'gold', 'Coins', 'INR', ?, 0)")
    .run(JSON.stringify({ form: "Coins / bars", grams: 10, karat: "24", invested: 60000 }));
});

const asset = () => ledger.db.prepare("SELECT * FROM assets WHERE id = 1").get() as never;

test.each([
  ["abc", "Enter the amount as a number", null],
  ["", null, 0],
  ["72,500", null, 72500],
])("closing gold with the amount %j", async (typed, error, saved) => {
  const user = userEvent.setup();
  const onSaved = vi.fn();
  renderInApp(<CloseDialog holding={{ asset: asset(), value: 71234.4, maturity: null }} onClose={() => {}} onSaved={onSaved} />);
  expect(screen.getByRole("dialog", { name: "Mark sold: Coins" })).toBeInTheDocument();
  expect(screen.getByText("It moves to the sold list and stops counting in your net worth. Its history stays, and you can reopen it.")).toBeInTheDocument();
  const amount = screen.getByLabelText(/Sale amount \(₹\)/);
  expect(amount).toHaveValue("71234");
  await user.clear(amount);
  if (typed) await user.type(amount, typed);
  await user.click(screen.getByRole("button", { name: "Mark sold" }));
  if (error) {
    expect(await screen.findByText(error)).toBeInTheDocument();
    expect(onSaved).not.toHaveBeenCalled();
    return;
  }
  await waitFor(() => expect(onSaved).toHaveBeenCalled());
  const row = ledger.db.prepare("SELECT data, is_closed FROM assets WHERE id = 1").get() as { data: string; is_closed: number };
  expect(row.is_closed).toBe(1);
  expect(JSON.parse(row.data)).toEqual({ form: "Coins / bars", grams: 10, karat: "24", invested: 60000, closed: { date: todayIso(), amount: saved, how: "Sold" } });
});
