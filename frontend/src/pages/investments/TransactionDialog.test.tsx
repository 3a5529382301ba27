import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { todayIso } from "@/engines/dates";
import type { TransactionRow } from "@/data/records";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { TransactionDialog } from "./TransactionDialog";

describe.skipIf(!haveSchema)("TransactionDialog", () => {
  const ledger = withLedger();
  const stored = () =>
    ledger.db.prepare("SELECT type, units, price, amount_minor, folio, date, source FROM transactions ORDER BY id").all() as Array<
      Record<string, unknown>
    >;
  const row = (id: number) => ledger.db.prepare("SELECT * FROM transactions WHERE id = ?").get(id) as TransactionRow;

  beforeEach(() => {
    ledger.db.exec("INSERT INTO members(id, name) VALUES (1, 'Asha')");
    // No scheme code and no symbol: nothing is looked up, so what is typed is what is saved.
    ledger.db.exec("INSERT INTO instruments(id, kind, name) VALUES (1, 'stock', 'Unlisted Co'), (2, 'mf', 'Some Fund')");
  });

  function open(props: Partial<Parameters<typeof TransactionDialog>[0]> = {}) {
    const onSaved = vi.fn();
    renderPage(
      <TransactionDialog instrumentId={1} memberId={1} currency="INR" kind="stock" lastPrice={null} onClose={() => {}} onSaved={onSaved} {...props} />,
    );
    return onSaved;
  }

  async function fill(fields: { type?: string; units?: string; price?: string; amount?: string }) {
    const user = userEvent.setup();
    if (fields.type) await user.selectOptions(screen.getByLabelText("Type"), fields.type);
    if (fields.price !== undefined) await user.type(screen.getByLabelText("Price per unit (₹)"), fields.price);
    if (fields.units !== undefined) await user.type(screen.getByLabelText("Units"), fields.units);
    if (fields.amount !== undefined) await user.type(screen.getByLabelText("Total amount (₹)"), fields.amount);
    return user;
  }

  it.each([
    ["a buy of units at a price", { units: "10", price: "100" }, { type: "buy", units: 10, price: 100, amount_minor: 100000 }],
    ["a sell of 5 for 600", { type: "sell", units: "5", amount: "600" }, { type: "sell", units: -5, price: 120, amount_minor: -60000 }],
    ["a dividend of 250", { type: "dividend", amount: "250" }, { type: "dividend", units: 0, price: null, amount_minor: -25000 }],
    ["a bonus of 10 units", { type: "bonus", units: "10" }, { type: "bonus", units: 10, amount_minor: 0 }],
    ["a switch out", { type: "switch_out", units: "3", price: "50" }, { type: "switch_out", units: -3, amount_minor: -15000 }],
    ["a SIP instalment by amount", { type: "sip", price: "20", amount: "5,000" }, { type: "sip", units: 250, price: 20, amount_minor: 500000 }],
  ])("stores %s with the ledger's signs", async (_, fields, want) => {
    const onSaved = open();
    const user = await fill(fields);
    await user.click(screen.getByRole("button", { name: "Add transaction" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("txn"));
    expect(stored()).toEqual([expect.objectContaining({ ...want, source: "manual", date: todayIso(), folio: null })]);
  });

  it.each([
    ["a sell without units", { type: "sell", amount: "600" }, "Enter the number of units"],
    ["a buy with units only", { units: "10" }, "Enter the amount or the price per unit"],
    ["a dividend with no amount", { type: "dividend" }, "Enter the amount or the price per unit"],
    ["units that are not a number", { units: "ten", price: "5" }, "Enter the number of units"],
    ["units with a letter for a zero", { units: "1O0", price: "5" }, "Enter the number of units"],
    ["a price that is not a number", { units: "10", price: "abc" }, "Enter the price per unit"],
    ["negative units", { units: "-10", price: "5" }, "Units can't be negative"],
    ["a negative price", { units: "10", price: "-5" }, "Price per unit can't be negative"],
    ["a negative amount", { type: "dividend", amount: "-250" }, "Total amount can't be negative"],
  ])("refuses %s", async (_, fields, message) => {
    const onSaved = open();
    const user = await fill(fields);
    await user.click(screen.getByRole("button", { name: "Add transaction" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(onSaved).not.toHaveBeenCalled();
    expect(stored()).toEqual([]);
    // A message about one box sits under it, and that box takes focus.
    if (!message.startsWith("Enter the amount or")) expect(document.activeElement).toHaveAttribute("aria-invalid", "true");
  });

  it("keeps no price on a dividend even when the hidden price box held the last price", async () => {
    const onSaved = open({ lastPrice: 50 });
    const user = await fill({ type: "dividend", amount: "250" });
    await user.click(screen.getByRole("button", { name: "Add transaction" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("txn"));
    expect(stored()).toEqual([expect.objectContaining({ type: "dividend", units: 0, price: null, amount_minor: -25000 })]);
  });

  it("works out units from the amount until units are typed", async () => {
    open({ lastPrice: 40 });
    const user = await fill({ amount: "1000" });
    expect(screen.getByLabelText("Units")).toHaveValue("25");
    expect(screen.getByText("Worked out from the amount and price")).toBeInTheDocument();
    await user.clear(screen.getByLabelText("Units"));
    await user.type(screen.getByLabelText("Units"), "20");
    await user.clear(screen.getByLabelText("Total amount (₹)"));
    await user.type(screen.getByLabelText("Total amount (₹)"), "2000");
    expect(screen.getByLabelText("Units")).toHaveValue("20");
  });

  it.each([
    ["follows units × price", 100000, ""],
    ["keeps an amount with charges", 100500, "1005"],
  ])("editing a purchase of 10 at 100 that %s", async (_, minor, amountText) => {
    ledger.db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type, units, price, amount_minor) VALUES (5, 1, 1, '2025-04-02', 'buy', 10, 100, ?)").run(minor);
    open({ edit: row(5) });
    expect(screen.getByLabelText("Units")).toHaveValue("10");
    expect(screen.getByLabelText("Price per unit (₹)")).toHaveValue("100");
    expect(screen.getByLabelText("Total amount (₹)")).toHaveValue(amountText);
    expect(screen.getByRole("button", { name: "Save changes" })).toBeInTheDocument();
  });

  it.each([
    ["a dividend", "dividend", 0, null, -25000],
    ["a demerger's new shares", "demerger_in", 12.5, 80, 100000],
    ["a demerger's cost moved out", "demerger_out", 0, 0.2, -40000],
    ["a split", "split", 10, null, 0],
  ])("editing %s keeps its type and signs when only the account changes", async (_, type, units, price, minor) => {
    ledger.db
      .prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type, units, price, amount_minor, source) VALUES (7, 1, 1, '2025-04-02', ?, ?, ?, ?, 'demerger')")
      .run(type, units, price, minor);
    const onSaved = open({ edit: row(7) });
    const user = userEvent.setup();
    await user.type(screen.getByLabelText(/Demat or broker account/), "1208");
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("txn"));
    expect(stored()).toEqual([expect.objectContaining({ type, units, price, amount_minor: minor, folio: "1208", date: "2025-04-02" })]);
  });

  it("shows a stored type outside the list read-only and offers the list for the others", () => {
    ledger.db.exec("INSERT INTO transactions(id, instrument_id, member_id, date, type, units, price, amount_minor) VALUES (8, 1, 1, '2025-04-02', 'demerger_in', 5, 10, 5000)");
    open({ edit: row(8) });
    expect(screen.getByLabelText("Type")).toHaveValue("Demerger in");
    expect(screen.getByLabelText("Type")).toHaveAttribute("readonly");
  });

  it("sets up a monthly SIP from the first instalment's day", async () => {
    const onSaved = open({ instrumentId: 2, kind: "mf", allowSip: true, title: "First transaction · Some Fund" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("switch", { name: "This is a SIP" }));
    await user.click(screen.getByRole("button", { name: "Set up SIP" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Enter the SIP amount");
    await user.type(screen.getByLabelText("Amount each month (₹)"), "5000");
    await user.type(screen.getByLabelText(/Folio number/), "99/1");
    await user.click(screen.getByRole("button", { name: "Set up SIP" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("sip"));
    const today = todayIso();
    expect(ledger.db.prepare("SELECT instrument_id, member_id, folio, amount, frequency, day, start, end_date, status, generated_through FROM sips").all()).toEqual([
      {
        instrument_id: 2,
        member_id: 1,
        folio: "99/1",
        amount: 5000,
        frequency: "monthly",
        day: Math.min(28, Number(today.slice(8, 10))),
        start: today,
        end_date: null,
        status: "active",
        generated_through: null,
      },
    ]);
    expect(stored()).toEqual([]);
  });

  it("a price looked up for one day goes when the day changes, and the units worked out from it go too", async () => {
    // A listed share with a close saved for 3 March 2025 only; the market knows no other day.
    ledger.db.exec("INSERT INTO instruments(id, kind, name, symbol) VALUES (3, 'stock', 'Infosys', 'INFY.NS')");
    ledger.db.exec("INSERT INTO prices(instrument_id, date, close, source) VALUES (3, '2025-03-03', 1500, 'market close')");
    ledger.shell.handlers.market_price_on = () => null;
    const onSaved = open({ instrumentId: 3 });
    const user = userEvent.setup();
    const price = () => screen.getByLabelText("Price per unit (₹)");
    const date = screen.getByLabelText("Date");

    await user.clear(date);
    await user.type(date, "03/03/2025");
    await user.tab();
    await waitFor(() => expect(price()).toHaveValue("1500"));
    await user.type(screen.getByLabelText("Total amount (₹)"), "15000");
    expect(screen.getByLabelText("Units")).toHaveValue("10");
    expect(screen.getByText("Worked out from the amount and price")).toBeInTheDocument();

    await user.clear(date);
    await user.type(date, "04/03/2025");
    await user.tab();
    expect(price()).toHaveValue("");
    expect(screen.getByLabelText("Units")).toHaveValue("");
    expect(await screen.findByText("Couldn't find a price for that day. Enter it yourself.")).toBeInTheDocument();
    expect(price()).toHaveValue("");
    await user.click(screen.getByRole("button", { name: "Add transaction" }));
    expect(await screen.findByText("Enter the number of units")).toBeInTheDocument();
    expect(stored()).toEqual([]);

    await user.type(price(), "1600");
    expect(screen.getByLabelText("Units")).toHaveValue("9.375");
    await user.click(screen.getByRole("button", { name: "Add transaction" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("txn"));
    expect(stored()).toEqual([expect.objectContaining({ date: "2025-03-04", units: 9.375, price: 1600, amount_minor: 1500000 })]);
  });
});
