import { useQuery, useQueryClient } from "@tanstack/react-query";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { loadPortfolio } from "@/data/portfolio";
import { holdingTransactions } from "@/data/records";
import type { Position } from "@/engines/portfolio";
import { inr } from "@/engines/money";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { DividendsCard } from "./DividendsCard";

/** The card as the holding page gives it its rows: read once, read again after every change. */
function Holding({ position }: { position: Position }) {
  const client = useQueryClient();
  const key = ["portfolio", "txns", 1, 1];
  const txns = useQuery({ queryKey: key, queryFn: () => holdingTransactions(1, 1) });
  if (!txns.data) return null;
  const changed = async () => {
    await client.refetchQueries({ queryKey: key });
    await client.invalidateQueries();
  };
  return <DividendsCard position={position} transactions={txns.data} money={(n) => inr(n)} onChanged={changed} />;
}

describe.skipIf(!haveSchema)("the dividends card of a share", () => {
  const ledger = withLedger();
  const run = (sql: string, ...params: unknown[]) => ledger.db.prepare(sql).run(...params);
  const dividends = () =>
    ledger.db.prepare("SELECT date, amount_minor, price, note, source FROM transactions WHERE type = 'dividend' ORDER BY date").all();
  const syncs = () => ledger.shell.called("db_query").filter((a) => (a.params as unknown[])?.[0] === "dividends_dismissed").length;

  beforeEach(() => {
    run("INSERT INTO members(id, name) VALUES (1, 'Asha')");
    run("INSERT INTO instruments(id, kind, name, symbol) VALUES (1, 'stock', 'Infosys Ltd', 'INFY.NS')");
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (1, 1, '2024-01-10', 'buy', 100, 1500, 15000000)");
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (1, date('now'), 1600, 'Yahoo')");
    ledger.shell.handlers.market_dividends = () => ({ dividends: [{ date: "2024-06-03", nav: 1.2 }], splits: [] });
  });

  async function show() {
    const { p } = await loadPortfolio(null);
    const user = userEvent.setup();
    renderPage(<Holding position={p.positions[0]} />);
    return user;
  }

  test("the sync adds the missing payout once; the run after its own refresh writes nothing", async () => {
    await show();
    expect(await screen.findByText("Dividends updated from Yahoo: 1 added")).toBeInTheDocument();
    await waitFor(() => expect(syncs()).toBe(2));
    await screen.findByLabelText("Amount received on 3 Jun 2024 (₹120)");
    const writes = ledger.shell.called("db_batch").filter((a) => JSON.stringify(a.statements).includes("transactions"));
    expect(writes).toHaveLength(1);
    expect(dividends()).toEqual([{ date: "2024-06-03", amount_minor: -12000, price: 1.2, note: "Before TDS", source: "yahoo-dividend" }]);
    expect(screen.getAllByText(/^Dividends updated from Yahoo/)).toHaveLength(1);
    expect(screen.getByText("before TDS")).toBeInTheDocument();
    expect(screen.getByText(/Companies take off 10% TDS/)).toBeInTheDocument();
  });

  test("an amount corrected to what reached the bank keeps its source and is not overwritten by the next sync", async () => {
    const user = await show();
    const box = await screen.findByLabelText("Amount received on 3 Jun 2024 (₹120)");
    await waitFor(() => expect(syncs()).toBe(2));
    await user.clear(box);
    await user.type(box, "108{Enter}");
    await waitFor(() => expect(dividends()).toEqual([{ date: "2024-06-03", amount_minor: -10800, price: 1.2, note: "Edited for 100 units", source: "yahoo-dividend" }]));
    // The edit refreshes the rows; the sync that follows leaves the corrected amount alone.
    await waitFor(() => expect(syncs()).toBe(3));
    expect(await screen.findByText("edited")).toBeInTheDocument();
    expect(dividends()).toEqual([{ date: "2024-06-03", amount_minor: -10800, price: 1.2, note: "Edited for 100 units", source: "yahoo-dividend" }]);
  });

  test("an unchanged or unreadable amount writes nothing", async () => {
    const user = await show();
    const box = await screen.findByLabelText("Amount received on 3 Jun 2024 (₹120)");
    await waitFor(() => expect(syncs()).toBe(2));
    const executes = () => ledger.shell.called("db_execute").length;
    const before = executes();
    await user.clear(box);
    await user.type(box, "120.00{Enter}");
    await user.clear(box);
    await user.type(box, "abc{Enter}");
    expect(box).toHaveValue("120");
    expect(executes()).toBe(before);
  });

  test("without payouts, the service's failure is said plainly", async () => {
    ledger.shell.handlers.market_dividends = () => {
      throw "Couldn't reach the quote service";
    };
    await show();
    expect(await screen.findByText("Couldn't reach Yahoo for past dividends. Add any you received as a transaction.")).toBeInTheDocument();
  });
});
