import { QueryClientProvider } from "@tanstack/react-query";
import { configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { AppProvider } from "@/state/AppContext";
import { createQueryClient } from "@/state/queryClient";
import { todayIso } from "@/engines/dates";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { FeedbackProvider } from "@/ui";
import { AddHoldingDialog } from "./AddHoldingDialog";

// These work over a real ledger and type like a person; a busy machine needs more than the defaults.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 30_000 });

describe.skipIf(!haveSchema)("AddHoldingDialog", () => {
  const ledger = withLedger();

  beforeEach(() => {
    localStorage.clear();
    ledger.db.exec("INSERT INTO members(id, name, sort) VALUES (1, 'Asha', 1), (2, 'Ravi', 2)");
    ledger.shell.handlers.market_search = () => [
      { symbol: "VT", name: "Vanguard Total World Stock Index Fund ETF", exchange: "PCX", kind: "ETF" },
      { symbol: "INFY.NS", name: "Infosys Limited", exchange: "NSI", kind: "EQUITY" },
    ];
  });

  function open() {
    render(
      <QueryClientProvider client={createQueryClient()}>
        <FeedbackProvider>
          <AppProvider lock={async () => {}}>
            <MemoryRouter>
              <AddHoldingDialog onClose={() => {}} />
            </MemoryRouter>
          </AppProvider>
        </FeedbackProvider>
      </QueryClientProvider>,
    );
  }

  it.each([
    ["a proper code", "EUR", "EUR"],
    ["minor units of a currency", "GBp", "GBP"],
    ["no code", null, "USD"],
    ["a name instead of a code", "US DOLLAR", "USD"],
    ["letters that are not ASCII", "ÉUR", "USD"],
  ])("stores the quote's currency only when it is %s", async (_, quoted, stored) => {
    ledger.shell.handlers.market_quotes = ({ symbols }) =>
      (symbols as string[]).map((symbol) => ({ symbol, price: 100, prev_close: null, currency: quoted, date: todayIso(), error: null }));
    open();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: /International share \/ ETF/ }));
    await user.type(screen.getByLabelText("Search"), "vt");
    // Only the hits of the kind asked for are offered.
    await user.click(await screen.findByRole("button", { name: /Vanguard Total World/ }));
    expect(screen.queryByText("Infosys Limited")).toBeNull();
    await screen.findByRole("dialog", { name: "First transaction · Vanguard Total World Stock Index Fund ETF" });
    // The price refresh that follows the pick has written the day's quote, and left the currency alone.
    await waitFor(() => expect(ledger.db.prepare("SELECT count(*) AS n FROM prices").get()).toEqual({ n: 1 }));
    expect(ledger.db.prepare("SELECT kind, symbol, currency, country FROM instruments").all()).toEqual([{ kind: "etf", symbol: "VT", currency: stored, country: "US" }]);
  });

  it("runs no search for one character and belongs to the first member by default", async () => {
    open();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: /Indian stock \/ ETF/ }));
    await user.type(screen.getByLabelText("Search"), "v");
    expect(screen.getByText("Type at least 2 characters.")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByLabelText("Belongs to")).toHaveValue("1"));
    await new Promise((r) => setTimeout(r, 400));
    expect(ledger.shell.called("market_search")).toEqual([]);
    await user.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByRole("dialog", { name: "What would you like to add?" })).toBeInTheDocument();
  });
});
