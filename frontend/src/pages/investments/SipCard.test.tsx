import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { addDays, addMonths, todayIso } from "@/engines/dates";
import type { TransactionRow } from "@/data/records";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { SipCard } from "./SipCard";
import { SipEditor } from "./SipEditor";
import { position } from "./testPositions";

describe.skipIf(!haveSchema)("SIP plans of a fund", () => {
  const ledger = withLedger();
  const fund = position({ instrument: { id: 1, kind: "mf", name: "Alpha Flexi Cap Fund" }, folio: "F1" });
  const today = todayIso();
  const sips = () => ledger.db.prepare("SELECT amount, frequency, day, start, status, data, generated_through, folio FROM sips").all();

  beforeEach(() => {
    ledger.db.exec("INSERT INTO members(id, name) VALUES (1, 'Asha')");
    ledger.db.exec("INSERT INTO instruments(id, kind, name) VALUES (1, 'mf', 'Alpha Flexi Cap Fund')");
  });

  const plan = (amount: number, frequency: string, status = "active") =>
    ledger.db
      .prepare("INSERT INTO sips(instrument_id, member_id, amount, frequency, day, start, status, generated_through) VALUES (1, 1, ?, ?, 5, ?, ?, ?)")
      .run(amount, frequency, addMonths(today, -2), status, addDays(today, -1));

  it.each([
    ["a weekly plan of 1,000", [[1000, "weekly"]], "₹4,333 a month · 1 running"],
    ["a quarterly plan of 3,000", [[3000, "quarterly"]], "₹1,000 a month · 1 running"],
    ["a monthly and a paused plan", [[2000, "monthly"], [5000, "monthly", "paused"]], "₹2,000 a month · 1 running"],
    ["only a paused plan", [[2000, "monthly", "paused"]], "Paused or stopped"],
    ["no plan", [], "No plan set up"],
  ] as Array<[string, Array<[number, string, string?]>, string]>)("heads the card with %s", async (_, plans, sub) => {
    for (const p of plans) plan(...p);
    renderPage(<SipCard position={fund} transactions={[]} onChanged={() => {}} />);
    expect(await screen.findByText(sub)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: plans.length ? "Another SIP" : "Set up SIP" })).toBeInTheDocument();
  });

  it("shows each plan's schedule and stops one only after asking", async () => {
    plan(1000, "weekly");
    renderPage(<SipCard position={fund} transactions={[]} onChanged={() => {}} />);
    const line = await screen.findByTestId("sip-plan");
    expect(line).toHaveTextContent("₹1,000 every week");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Stop" }));
    const dialog = await screen.findByRole("dialog", { name: "Stop this SIP?" });
    await user.click(within(dialog).getByRole("button", { name: "Stop SIP" }));
    await waitFor(() => expect(sips()).toEqual([expect.objectContaining({ status: "stopped" })]));
  });

  it("proposes a plan when recent purchases look monthly", async () => {
    let id = 1;
    const buy = (date: string): TransactionRow => ({
      id: id++,
      instrument_id: 1,
      member_id: 1,
      folio: "F1",
      date,
      type: "buy",
      units: 100,
      price: 50,
      amount_minor: 500000,
      note: null,
      source: "cas",
      source_ref: null,
    });
    const start = addMonths(`${today.slice(0, 8)}10`, -3);
    const txns = [0, 1, 2].map((m) => buy(addMonths(start, m))).reverse();
    renderPage(<SipCard position={fund} transactions={txns} onChanged={() => {}} />);
    expect(await screen.findByText(/Looks like a monthly SIP of/)).toHaveTextContent(`₹5,000 around the 10th since`);
  });

  describe("editor", () => {
    const draft = (start: string) => ({
      instrumentId: 1,
      memberId: 1,
      folio: "F1",
      amount: 0,
      frequency: "monthly" as const,
      day: Number(start.slice(8, 10)) > 28 ? 28 : Number(start.slice(8, 10)),
      start,
      end: null,
      status: "active" as const,
      generatedThrough: null,
      stepUp: 0,
    });

    async function setUp(start: string, typing: { amount: string; stepUp?: string }, pastOff = false) {
      const onSaved = vi.fn();
      renderPage(<SipEditor position={fund} plan={draft(start)} onClose={() => {}} onSaved={onSaved} />);
      const user = userEvent.setup();
      await user.type(screen.getByLabelText("Amount (₹)"), typing.amount);
      if (typing.stepUp) await user.type(screen.getByLabelText(/Step-up each year/), typing.stepUp);
      if (pastOff) await user.click(screen.getByRole("switch", { name: "Add past instalments" }));
      await user.click(screen.getByRole("button", { name: "Set up SIP" }));
      await waitFor(() => expect(onSaved).toHaveBeenCalled());
      return onSaved.mock.calls[0][0] as string;
    }

    it("stores a plan with a start three months back with nothing generated, so its past instalments are added", async () => {
      const start = addMonths(today, -3);
      const message = await setUp(start, { amount: "5000", stepUp: "10" });
      expect(message).toBe("SIP set up · past instalments are being added");
      expect(sips()).toEqual([
        expect.objectContaining({ amount: 5000, frequency: "monthly", start, generated_through: null, data: JSON.stringify({ stepUp: 0.1 }), folio: "F1" }),
      ]);
    });

    it("marks everything to yesterday as handled when past instalments are turned off", async () => {
      const message = await setUp(addMonths(today, -3), { amount: "5000" }, true);
      expect(message).toBe("SIP set up");
      expect(sips()).toEqual([expect.objectContaining({ generated_through: addDays(today, -1) })]);
    });

    it("counts the past instalments it offers to add", async () => {
      const start = addMonths(today, -3);
      renderPage(<SipEditor position={fund} plan={draft(start)} onClose={() => {}} onSaved={() => {}} />);
      await userEvent.setup().type(screen.getByLabelText("Amount (₹)"), "2000");
      expect(screen.getByText(/^Add the 3 instalments since/)).toHaveTextContent("(₹6,000)");
    });

    it("asks for an amount", async () => {
      renderPage(<SipEditor position={fund} plan={draft(today)} onClose={() => {}} onSaved={() => {}} />);
      await userEvent.setup().click(screen.getByRole("button", { name: "Set up SIP" }));
      expect(await screen.findByRole("alert")).toHaveTextContent("Enter the SIP amount");
      expect(sips()).toEqual([]);
    });
  });
});
