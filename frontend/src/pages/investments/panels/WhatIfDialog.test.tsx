import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppProvider } from "@/state/AppContext";
import { addMonths, todayIso } from "@/engines/dates";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { PathNotTakenDialog } from "./WhatIfDialog";

describe.skipIf(!haveSchema)("the path-not-taken dialog", () => {
  const ledger = withLedger();
  const run = (sql: string, ...params: unknown[]) => ledger.db.prepare(sql).run(...params);
  const yearAgo = addMonths(todayIso(), -12);

  beforeEach(() => {
    run("INSERT INTO members(id, name) VALUES (1, 'Asha'), (2, 'Ravi')");
    run("INSERT INTO instruments(id, kind, name, symbol) VALUES (1, 'stock', 'Infosys Ltd', 'INFY.NS')");
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (1, 2, ?, 'buy', 100, 1000, 10000000)", yearAgo);
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (1, date('now'), 1100, 'Yahoo')");
    // The sidebar shows Asha; the holding is Ravi's.
    localStorage.setItem("brisvale.member", "1");
    ledger.shell.handlers.market_history = () => [];
  });
  afterEach(() => localStorage.clear());

  function open(trackKey = "1:2") {
    const onClose = vi.fn();
    const user = userEvent.setup();
    renderPage(
      <AppProvider lock={async () => {}}>
        <PathNotTakenDialog trackKey={trackKey} title="Infosys Ltd" sub="Bought a year ago" onClose={onClose} />
      </AppProvider>,
    );
    return { user, onClose };
  }

  test("replays another member's holding and compares it with a fixed rate", async () => {
    const { user, onClose } = open();
    const dialog = await screen.findByRole("dialog", { name: "Path not taken · Infosys Ltd" });
    expect(await within(dialog).findByText(/^Bought a year ago\. Pick up to two other places/)).toHaveTextContent("(₹1.00 L in)");
    const pathB = within(dialog).getAllByText("Path B")[0].closest("div.rounded-lg") as HTMLElement;
    await user.click(within(pathB).getByRole("button", { name: "PPF 7.1%" }));
    // One year at 7.1% a year on 1,00,000, whatever the leap day: the same money on the same date.
    const row = (await within(dialog).findAllByText("PPF 7.10%")).find((el) => el.tagName === "TD")!.closest("tr")!;
    expect(within(row).getAllByRole("cell")[1]).toHaveTextContent("1,00,000");
    expect(within(row).getAllByRole("cell")[5].textContent).toMatch(/^7\.1\d%$/);
    await user.click(within(dialog).getByRole("button", { name: "Remove PPF" }));
    await waitFor(() => expect(within(dialog).queryByText("PPF 7.10%")).toBeNull());
    await user.click(within(dialog).getAllByRole("button", { name: "Close" }).at(-1)!);
    expect(onClose).toHaveBeenCalled();
  });

  test("a holding with no money to replay says so", async () => {
    open("a99");
    expect(await screen.findByText("This holding has no dated money in or out to replay, so there's nothing to compare yet.")).toBeInTheDocument();
  });
});
