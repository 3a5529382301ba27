import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { ImportStats } from "@/data/importsCas";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { shortFund, SipPanel } from "./SipPanel";

it.each([
  ["Alpha Bluechip Fund - Direct Plan - Growth", "Alpha Bluechip Fund"],
  ["Beta Fund - Regular Plan - IDCW", "Beta Fund"],
  ["Gamma Fund - Growth Option", "Gamma Fund"],
  ["Delta Fund Direct Growth", "Delta Fund Direct Growth"],
])("fund %s reads %s", (name, short) => expect(shortFund(name)).toBe(short));

describe.skipIf(!haveSchema)("SIPs checked against a statement", () => {
  const ledger = withLedger();
  const txn = (id: number, date: string) => ({ id, instrument_id: 1, member_id: 1, folio: "F1", date, type: "sip", units: 10, price: 50, amount_minor: 50000, amount: 500, note: "x", source: "sip", source_ref: `sip:1:${date}` });
  const stats = (): ImportStats => ({
    schemes: 1,
    inserted: 3,
    skipped: 0,
    unpriced: [],
    period: { from: "2025-01-01", to: "2025-03-31" },
    on: "2025-04-02",
    sips: [
      {
        instrumentId: 1,
        memberId: 1,
        name: "Alpha Fund - Direct Plan - Growth",
        matched: [{ auto: txn(90, "2025-01-05"), real: txn(91, "2025-01-05") }],
        changed: [{ auto: txn(92, "2025-02-05"), real: { ...txn(93, "2025-02-06"), amount: 600 } }],
        missed: [txn(1, "2025-03-05"), txn(2, "2025-03-12")],
        pending: [],
      },
    ],
    sipSuggestions: [{ instrumentId: 1, memberId: 1, name: "Alpha Fund - Direct Plan - Growth", folio: "F1", amount: 500, day: 5, since: "2025-01-05", lastBuy: "2025-03-05" }],
  });

  beforeEach(() => {
    const db = ledger.db;
    db.prepare("INSERT INTO members(name) VALUES ('Asha')").run();
    db.prepare("INSERT INTO instruments(kind, name) VALUES ('mf', 'Alpha Fund')").run();
    for (const [id, date] of [[1, "2025-03-05"], [2, "2025-03-12"]] as const)
      db.prepare("INSERT INTO transactions(id, instrument_id, member_id, date, type, units, amount_minor, note, source, source_ref) VALUES (?, 1, 1, ?, 'sip', 10, 50000, 'Not found in CAS', 'sip', ?)").run(id, date, `sip:1:${date}`);
  });

  it("tells what was confirmed and changed, keeps, removes and sets up plans", async () => {
    renderPage(<SipPanel stats={stats()} />);
    expect(screen.getByText("2 expected instalments confirmed and replaced by the statement's entries.")).toBeInTheDocument();
    expect(screen.getByText(/Alpha Fund: the 5 Feb 2025 instalment was ₹600, not ₹500\. If the SIP amount changed,/)).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "update the plan" })).toHaveAttribute("href", "/investments/1-1");

    fireEvent.click(screen.getAllByRole("button", { name: "Keep" })[0]);
    await waitFor(() => expect(screen.queryByText(/no purchase on or near 5 Mar 2025/)).toBeNull());
    expect(ledger.db.prepare("SELECT note FROM transactions WHERE id = 1").get()).toEqual({ note: "SIP instalment (kept by you)" });

    fireEvent.click(screen.getByRole("button", { name: "Remove it" }));
    expect(await screen.findByText("The 12 Mar 2025 SIP instalment of ₹500 is deleted from the ledger.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    await waitFor(() => expect(ledger.db.prepare("SELECT count(*) AS n FROM transactions WHERE id = 2").get()).toEqual({ n: 0 }));

    fireEvent.click(screen.getByRole("button", { name: "Set up SIP" }));
    expect(await screen.findByText("SIP set up for Alpha Fund.")).toBeInTheDocument();
    expect(ledger.db.prepare("SELECT amount, day, start, folio, status, generated_through FROM sips").all()).toEqual([
      { amount: 500, day: 5, start: "2025-01-05", folio: "F1", status: "active", generated_through: "2025-03-05" },
    ]);
  });
});
