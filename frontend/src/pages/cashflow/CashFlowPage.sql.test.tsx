import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { AppProvider } from "@/state/AppContext";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { drawnOnlyLive, holdHistory, openAfresh, OTHER_VIEWS, screenReady, snapshotsOfToday } from "@/test/keptFigures";
import { inrShort } from "@/engines/money";
import { CashFlowPage } from "./CashFlowPage";

describe.skipIf(!haveSchema)("the cash-flow page", () => {
  const ledger = withLedger();
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-02-16T10:00:00"));
    localStorage.clear();
    ledger.db.prepare("INSERT INTO members(id, name) VALUES (1, 'Asha Rao'), (2, 'Ravi Rao')").run();
  });
  afterEach(() => vi.useRealTimers());

  const renderCashFlow = () =>
    renderPage(
      <AppProvider lock={async () => undefined}>
        <CashFlowPage />
      </AppProvider>,
      { path: "/cashflow" },
    );

  test("without income it asks for it; Add income opens the editor for the first member", async () => {
    renderCashFlow();
    expect(await screen.findByText(/Add your take-home salary/)).toBeInTheDocument();
    // The income sources follow the upper parts, in a commit of their own.
    expect(await screen.findByText(/No income added yet\./)).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole("button", { name: "Add income" })[0]);
    const dialog = await screen.findByRole("dialog");
    expect((within(dialog).getByLabelText("Belongs to") as HTMLSelectElement).value).toBe("1");
    expect((within(dialog).getByLabelText("How often") as HTMLSelectElement).value).toBe("monthly");
  });

  test("income sources show the month's and year's totals; the year picker follows the basis", async () => {
    ledger.db
      .prepare("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'salary', 'Infosys salary', 185000, 'monthly', '2025-04-01', '{}'), (2, 'bonus', 'Bonus', 300000, 'once', '2025-12-10', '{}')")
      .run();
    renderCashFlow();
    expect(await screen.findByText("Infosys salary")).toBeInTheDocument();
    const card = screen.getByRole("heading", { name: "Income sources" }).closest("section")!;
    expect(within(card).getByText("₹1.85 L")).toBeInTheDocument();
    expect(within(card).getByText("₹22.2 L")).toBeInTheDocument();
    expect(within(card).getByText("one-off")).toBeInTheDocument();
    expect(within(card).getByText("on 10 Dec 2025")).toBeInTheDocument();
    expect(within(card).getByText("next 1 Mar")).toBeInTheDocument();
    const year = screen.getByLabelText("Year") as HTMLSelectElement;
    expect(year.value).toBe("2025");
    expect(year.options[0].text).toBe("FY 2025-26");
    expect(year.options).toHaveLength(8);
    fireEvent.click(screen.getByRole("button", { name: "Calendar year" }));
    expect((screen.getByLabelText("Year") as HTMLSelectElement).value).toBe("2026");
    expect(await screen.findByText("Month by month · 2026")).toBeInTheDocument();
    // The calendar year is worked out afresh, so its cards are drawn anew, the year's below the months' in a commit of their own.
    const yearCard = (await screen.findByRole("heading", { name: "Income sources" })).closest("section")!;
    fireEvent.click(within(yearCard).getByText("Infosys salary"));
    expect(await screen.findByRole("heading", { name: "Edit Infosys salary" })).toBeInTheDocument();
  });

  test("a revisit draws every part at once from what the last visit built", async () => {
    ledger.db.prepare("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'salary', 'Infosys salary', 185000, 'monthly', '2025-04-01', '{}')").run();
    ledger.db
      .prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', 'SBI FD', 'SBI', ?)")
      .run(JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" }));
    // Left for another screen and opened again, in the same page.
    function Revisited() {
      const [open, setOpen] = useState(true);
      return (
        <>
          <button onClick={() => setOpen(!open)}>Leave or come back</button>
          {open && <CashFlowPage />}
        </>
      );
    }
    renderPage(
      <AppProvider lock={async () => undefined}>
        <Revisited />
      </AppProvider>,
      { path: "/cashflow" },
    );
    expect(await screen.findByText("Infosys salary")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Leave or come back" }));
    expect(screen.queryByText("Infosys salary")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Leave or come back" }));
    for (const name of ["Month by month · FY 2025-26", "The months · FY 2025-26", "Income sources"]) expect(screen.getByRole("heading", { name })).toBeInTheDocument();
  });

  test("a ledger that can't be read says why and offers a retry", async () => {
    ledger.shell.handlers.db_query = () => {
      throw "locked";
    };
    renderCashFlow();
    expect(await screen.findByText("Couldn't read the ledger", {}, { timeout: 10_000 })).toBeInTheDocument();
    expect(screen.getByText("locked")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Try again" })).toBeInTheDocument();
  });

  describe("opened afresh on a ledger whose figures were kept", () => {
    beforeEach(() => snapshotsOfToday(ledger.db));
    const FD = JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" });
    const kept = () => ledger.db.prepare("SELECT key, value FROM kept_figures WHERE name = 'cash-flow'").all() as Array<{ key: string; value: string }>;
    const ready = screenReady;
    const heading = (name: string) => screen.queryByRole("heading", { name });
    const PARTS = ["This month", "Why your wealth moved", "Month by month · FY 2025-26", "The months · FY 2025-26", "FY 2025-26 so far", "Income sources"];

    const open = () => openAfresh(<CashFlowPage />, "/cashflow");

    /** A first visit: the year worked out, drawn and kept; gives the screen's text. */
    async function firstVisit(): Promise<string> {
      ledger.db.prepare("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'salary', 'Infosys salary', 185000, 'monthly', '2025-04-01', '{}')").run();
      ledger.db.prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', 'SBI FD', 'SBI', ?)").run(FD);
      ledger.db.prepare("INSERT INTO history(key, date, value) VALUES ('fx:USD', '2025-01-31', 86.5)").run();
      const { unmount } = open();
      await waitFor(() => expect(kept()).toHaveLength(1));
      await waitFor(() => expect(ready()).toBe("true"));
      const text = document.querySelector("main")!.textContent!;
      unmount();
      return text;
    }

    test("are drawn in full, the screen ready, before the tracks are built; a month picked meanwhile waits for them", async () => {
      const shown = await firstVisit();
      const release = holdHistory(ledger.shell);
      open();
      await waitFor(() => expect(ready()).toBe("true"));
      for (const name of PARTS) expect(heading(name)).toBeInTheDocument();
      expect(document.querySelector("main")!.textContent).toBe(shown);
      fireEvent.change(screen.getByLabelText("Month"), { target: { value: "2025-12" } });
      expect(await screen.findByRole("status")).toBeInTheDocument();
      release();
      expect(await screen.findByRole("heading", { name: "Where December's change came from" })).toBeInTheDocument();
    });

    test.each<[string, () => void]>([
      ["after a write", () => void ledger.db.prepare("UPDATE income SET amount = 190000").run()],
      ["on another day", () => vi.setSystemTime(new Date("2026-02-17T10:00:00"))],
      ...OTHER_VIEWS,
    ])("are not drawn %s", async (_, change) => {
      await firstVisit();
      change();
      await drawnOnlyLive(ledger.shell, open, "Cash flow", () => heading("Why your wealth moved"));
    });

    test("are not drawn for another year than the one a person lands on", async () => {
      await firstVisit();
      const release = holdHistory(ledger.shell);
      open();
      await waitFor(() => expect(ready()).toBe("true"));
      fireEvent.change(screen.getByLabelText("Year"), { target: { value: "2024" } });
      expect(await screen.findByRole("status")).toBeInTheDocument();
      expect(heading("Month by month · FY 2024-25")).toBeNull();
      release();
      expect(await screen.findByRole("heading", { name: "Month by month · FY 2024-25" })).toBeInTheDocument();
    });

    test("kept figures that differ from the live ones give way to them, and are replaced in the ledger", async () => {
      const shown = await firstVisit();
      const figures = JSON.parse(kept()[0].value) as { summary: { income: number } };
      figures.summary.income = 98_76_543;
      ledger.db.prepare("UPDATE kept_figures SET value = ? WHERE name = 'cash-flow'").run(JSON.stringify(figures));
      const release = holdHistory(ledger.shell);
      open();
      const yearCard = () => screen.getByRole("heading", { name: "FY 2025-26 so far" }).closest("section")!;
      await waitFor(() => expect(within(yearCard()).getByText(inrShort(98_76_543))).toBeInTheDocument());
      release();
      await waitFor(() => expect(document.querySelector("main")!.textContent).toBe(shown));
      await waitFor(() => expect(kept()[0].value).not.toContain("9876543"));
    });
  });
});
