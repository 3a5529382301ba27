import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { AppProvider } from "@/state/AppContext";
import { createQueryClient } from "@/state/queryClient";
import { addDays, todayIso } from "@/engines/dates";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { FeedbackProvider } from "@/ui";
import { HoldingLoader } from "./HoldingLoader";
import { InvestmentsPage } from "./InvestmentsPage";

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname + l.search}</output>;
}

function show(path: string) {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <FeedbackProvider>
        <AppProvider lock={async () => {}}>
          <MemoryRouter initialEntries={[path]}>
            <Routes>
              <Route path="/investments" element={<InvestmentsPage />} />
              <Route path="/investments/:key" element={<HoldingLoader />} />
            </Routes>
            <Where />
          </MemoryRouter>
        </AppProvider>
      </FeedbackProvider>
    </QueryClientProvider>,
  );
}

describe.skipIf(!haveSchema)("Investments list", () => {
  const ledger = withLedger();
  const today = todayIso();
  const yesterday = addDays(today, -1);

  beforeEach(() => {
    localStorage.clear();
    ledger.db.exec("INSERT INTO members(id, name, sort) VALUES (1, 'Asha', 1), (2, 'Ravi', 2), (3, 'Kiran', 3)");
  });

  function seedHoldings() {
    const db = ledger.db;
    db.exec(`INSERT INTO instruments(id, kind, name, isin, amfi_code, symbol, currency) VALUES
      (1, 'mf', 'Alpha Flexi Cap Fund - Direct Plan - Growth', 'INF000A01010', '100', NULL, 'INR'),
      (2, 'stock', 'HDFC Bank Ltd', 'INE040A01034', NULL, 'HDFCBANK.NS', 'INR'),
      (3, 'mf', 'Beta Liquid Fund - Direct Growth', 'INF000B01010', '200', NULL, 'INR'),
      (4, 'stock', 'Sold Share Ltd', 'INE999A01010', NULL, 'SOLD.NS', 'INR')`);
    db.exec("INSERT INTO mf_schemes(code, name, category) VALUES ('100', 'Alpha', 'Equity Scheme - Flexi Cap Fund'), ('200', 'Beta', 'Debt Scheme - Liquid Fund')");
    const t = db.prepare("INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor) VALUES (?,?,?,?,?,?,?,?)");
    t.run(1, 1, "778899/12", "2025-01-10", "buy", 100, 100, 1_000_000);
    t.run(2, 1, null, "2025-01-10", "buy", 10, 1500, 1_500_000);
    t.run(3, 2, "5544", "2025-01-10", "buy", 1000, 10, 1_000_000);
    t.run(4, 2, null, "2024-01-10", "buy", 10, 100, 100_000);
    t.run(4, 2, null, "2025-01-10", "sell", -10, 150, -150_000);
    const p = db.prepare("INSERT INTO prices(instrument_id, date, close, prev_close, source) VALUES (?,?,?,?,?)");
    p.run(1, yesterday, 120, 118, "AMFI");
    p.run(2, yesterday, 1600, 1650, "Yahoo");
    p.run(3, addDays(today, -30), 10.5, null, "AMFI");
  }

  it("greets an empty ledger and offers to add", async () => {
    show("/investments");
    expect(await screen.findByText("No investments here yet")).toBeInTheDocument();
    expect(screen.getByText("Add a fund or stock by hand, or import your CAS to bring in everything at once.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Show whole family" })).toBeNull();
    await userEvent.setup().click(screen.getAllByRole("button", { name: /Add investment/ }).at(-1)!);
    expect(await screen.findByRole("dialog", { name: "What would you like to add?" })).toBeInTheDocument();
  });

  it("tells a member view with nothing that it is theirs, and goes back to the whole family", async () => {
    seedHoldings();
    localStorage.setItem("brisvale.member", "3");
    show("/investments");
    expect(await screen.findByText("No investments here for Kiran")).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole("button", { name: "Show whole family" }));
    expect(await screen.findByText("Your investments today")).toBeInTheDocument();
  });

  it("groups by type, searches by ISIN or folio, and lists what was sold", async () => {
    seedHoldings();
    show("/investments");
    const user = userEvent.setup();
    await screen.findByText("Your investments today");
    // Value today: 100 × 120 + 10 × 1,600 + 1,000 × 10.5.
    expect(screen.getByTestId("investments-value")).toHaveTextContent("₹38,500");
    // The list follows the figures of today once those are painted.
    await screen.findByRole("searchbox", { name: "Search holdings" });
    const groups = screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent);
    expect(groups).toEqual(expect.arrayContaining(["Stocks & ETFs", "Equity funds", "Debt & hybrid funds"]));
    expect(screen.getByText("Mutual fund · Liquid")).toBeInTheDocument();
    expect(screen.getByText("1 holding")).toBeInTheDocument();
    expect(screen.getByText("Biggest moves today").closest("section")).toHaveTextContent("Alpha Flexi Cap Fund · Direct");

    const box = screen.getByRole("searchbox", { name: "Search holdings" });
    await user.type(box, "INE040");
    const shown = () => screen.getAllByRole("row").filter((r) => r.getAttribute("tabindex") === "0");
    expect(shown()).toHaveLength(1);
    expect(shown()[0]).toHaveTextContent("HDFC Bank Ltd");
    await user.clear(box);
    await user.type(box, "778899");
    expect(screen.getByText("Folio 778899/12")).toBeInTheDocument();
    await user.clear(box);
    await user.type(box, "nothing like this");
    expect(screen.getByText("No holdings match these filters.")).toBeInTheDocument();
    await user.clear(box);

    await user.click(screen.getByRole("button", { name: /^Sold/ }));
    const sold = screen.getByText("Sold Share Ltd").closest("tr")!;
    // The realised gain of the sold row: 1,500 − 1,000.
    expect(within(sold).getByText("+500")).toBeInTheDocument();
    await user.click(sold);
    expect(screen.getByTestId("where")).toHaveTextContent("/investments/4-2");
  });

  it("opens the add dialog once from ?add=1 and drops the parameter", async () => {
    show("/investments?add=1");
    expect(await screen.findByRole("dialog", { name: "What would you like to add?" })).toBeInTheDocument();
    await waitFor(() => expect(screen.getByTestId("where")).toHaveTextContent(/^\/investments$/));
    await userEvent.setup().keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("draws a holding's figures and tables once its transactions are in, never as if it had none", async () => {
    seedHoldings();
    // The holding's own rows wait until let through; every other read answers at once.
    let release = () => {};
    const held = new Promise<void>((r) => (release = r));
    const query = ledger.shell.handlers.db_query;
    ledger.shell.handlers.db_query = async (args) => {
      if (String(args.sql).includes("WHERE instrument_id=? AND member_id=?")) await held;
      return query(args);
    };
    show("/investments/1-1");
    expect(await screen.findByRole("heading", { level: 1, name: "Alpha Flexi Cap Fund - Direct Plan - Growth" })).toBeInTheDocument();
    expect(screen.getAllByRole("status").length).toBeGreaterThan(0);
    expect(screen.queryByText("No transactions yet.")).toBeNull();
    expect(screen.queryByText("Value today")).toBeNull();
    release();
    expect(await screen.findByText("1 in the ledger")).toBeInTheDocument();
    expect(screen.getByText("Value today")).toBeInTheDocument();
  });

  it("says when a holding is gone", async () => {
    show("/investments/9-9");
    expect(await screen.findByText("This holding isn't in your ledger any more.")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /Investments/ })).toHaveAttribute("href", "/investments");
  });
});
