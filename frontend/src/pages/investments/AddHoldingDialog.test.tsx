import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { AppProvider } from "@/state/AppContext";
import { createQueryClient } from "@/state/queryClient";
import { todayIso } from "@/engines/dates";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { FeedbackProvider } from "@/ui";
import { AddHoldingDialog } from "./AddHoldingDialog";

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

  describe("offline", () => {
    beforeEach(() => {
      const offline = (path: string) => () => {
        throw `error sending request for url (http://127.0.0.1:9${path})`;
      };
      ledger.shell.handlers.market_search = offline("/v1/finance/search?q=x");
      ledger.shell.handlers.market_amfi_sync = () => {
        throw "Couldn't reach AMFI: error sending request for url (http://127.0.0.1:9/spages/NAVAll.txt)";
      };
    });

    it.each([
      ["Mutual fund", "Couldn't reach the AMFI scheme list, so the search didn't run; try again when you're online."],
      ["Indian stock / ETF", "Couldn't reach the market service, so the search didn't run; try again when you're online."],
    ])("a %s search says it did not run, never that nothing matched", async (kind, sentence) => {
      open();
      const user = userEvent.setup();
      await user.click(screen.getByRole("button", { name: new RegExp(kind.replace("/", "\\/")) }));
      await user.type(screen.getByLabelText("Search"), "alpha");
      expect(await screen.findByRole("alert")).toHaveTextContent(sentence);
      expect(screen.queryByText("No matches.")).toBeNull();
      expect(document.body.textContent).not.toMatch(/127\.0\.0\.1|error sending/);
    });

    it("still finds a fund in the scheme list stored earlier", async () => {
      ledger.db.exec("INSERT INTO mf_schemes(code, name, nav, nav_date) VALUES ('120503', 'Alpha Flexi Cap Fund - Direct Plan - Growth', 50, '2026-01-02')");
      open();
      const user = userEvent.setup();
      await user.click(screen.getByRole("button", { name: /Mutual fund/ }));
      await user.type(screen.getByLabelText("Search"), "alpha flexi");
      expect(await screen.findByRole("button", { name: /Alpha Flexi Cap Fund - Direct Plan - Growth/ })).toBeInTheDocument();
      expect(screen.queryByRole("alert")).toBeNull();
      expect(ledger.shell.called("market_amfi_sync")).toEqual([]);
    });
  });
});
