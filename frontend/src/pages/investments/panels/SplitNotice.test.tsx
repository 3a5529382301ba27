import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { loadPortfolio } from "@/data/portfolio";
import { holdingTransactions } from "@/data/records";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { SplitNotice } from "./SplitNotice";

describe.skipIf(!haveSchema)("the bonus or split notice", () => {
  const ledger = withLedger();
  const run = (sql: string, ...params: unknown[]) => ledger.db.prepare(sql).run(...params);

  beforeEach(() => {
    run("INSERT INTO members(id, name) VALUES (1, 'Asha')");
    run("INSERT INTO instruments(id, kind, name, symbol) VALUES (1, 'stock', 'Infosys Ltd', 'INFY.NS')");
    // Paid 2,000 a share; the split-adjusted history shows 1,000 then: a 2-for-1 split the ledger lacks.
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (1, 1, '2025-01-10', 'buy', 40, 2000, 8000000)");
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (1, date('now'), 1100, 'Yahoo')");
    ledger.shell.handlers.market_dividends = () => ({ dividends: [], splits: [{ date: "2025-06-02", nav: 2 }] });
    ledger.shell.handlers.market_history_weekly = () => [
      { date: "2025-01-06", nav: 1000 },
      { date: "2025-01-13", nav: 1010 },
      { date: "2025-06-09", nav: 1050 },
    ];
  });

  async function show() {
    const { p } = await loadPortfolio(null);
    const onChanged = vi.fn();
    const user = userEvent.setup();
    renderPage(<SplitNotice position={p.positions[0]} transactions={await holdingTransactions(1, 1)} onChanged={onChanged} />);
    await screen.findByText(/1:1 bonus or 2-for-1 split/);
    return { user, onChanged };
  }

  test("says what the ledger lacks and adds the bonus shares in one click", async () => {
    const { user, onChanged } = await show();
    expect(screen.getByText(/^2 Jun 2025: 1:1 bonus or 2-for-1 split\. You held 40 shares then/)).toHaveTextContent(
      "so this holding is counted at 40 where it should be 80.",
    );
    await user.click(screen.getByRole("button", { name: "Add 40 shares" }));
    await waitFor(() => expect(onChanged).toHaveBeenCalled());
    expect(ledger.db.prepare("SELECT date, type, units, price, amount_minor, note, source FROM transactions WHERE type = 'bonus'").all()).toEqual([
      { date: "2025-06-02", type: "bonus", units: 40, price: null, amount_minor: 0, note: "1:1 bonus or 2-for-1 split (from Yahoo)", source: "manual" },
    ]);
    expect(await screen.findByText("Added 40 bonus shares")).toBeInTheDocument();
  });

  test("'Not needed' remembers the split for this holding in place, beside what is stored", async () => {
    run("INSERT INTO settings(key, value) VALUES ('splits_dismissed', '[\"9|1|2024-01-01\"]')");
    const { user } = await show();
    await user.click(screen.getByRole("button", { name: "Not needed" }));
    await waitFor(() => expect(screen.queryByText(/2-for-1 split/)).toBeNull());
    const stored = ledger.db.prepare("SELECT value FROM settings WHERE key = 'splits_dismissed'").get() as { value: string };
    expect(JSON.parse(stored.value)).toEqual(["9|1|2024-01-01", "1|1|2025-06-02"]);
  });
});
