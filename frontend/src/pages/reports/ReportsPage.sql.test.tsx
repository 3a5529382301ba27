import { QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { FeedbackProvider } from "@/ui";
import { AppProvider } from "@/state/AppContext";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { drawnOnlyLive, holdHistory, openAfresh, OTHER_VIEWS, screenReady, snapshotsOfToday } from "@/test/keptFigures";
import { inrShort } from "@/engines/money";
import { ReportsPage } from "./ReportsPage";

describe.skipIf(!haveSchema)("the wealth-growth report", () => {
  const ledger = withLedger();
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-12-16T10:00:00"));
    localStorage.clear();
    // The history rebuild finds nothing to fetch: no instruments, so no market calls.
    ledger.shell.handlers.market_fx_history = () => [];
    ledger.shell.handlers.market_history = () => [];
    ledger.db.prepare("INSERT INTO members(id, name) VALUES (1, 'Asha Rao')").run();
  });
  afterEach(() => vi.useRealTimers());

  const renderReports = () =>
    renderPage(
      <AppProvider lock={async () => undefined}>
        <ReportsPage />
      </AppProvider>,
      { path: "/reports" },
    );

  test("nothing to report without assets", async () => {
    renderReports();
    expect(await screen.findByText("Nothing to report yet")).toBeInTheDocument();
  });

  test("a two-year-old deposit gives a row per year; a row opens its breakdown; leaving out a class renames the headline", async () => {
    ledger.db
      .prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', 'SBI FD', 'SBI', ?)")
      .run(JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" }));
    ledger.db.prepare("INSERT INTO settings(key, value) VALUES ('growth_exclude', ' real_estate , ')").run();
    renderReports();
    const table = (await screen.findByRole("heading", { name: "The numbers" })).closest("section")!;
    for (const label of ["FY 2024-25", "FY 2025-26", "FY 2026-27"]) expect(within(table).getByText(label)).toBeInTheDocument();
    expect(within(table).getByText("to 16 Dec")).toBeInTheDocument();
    expect(within(table).getByText("FY 2024-25 – FY 2026-27")).toBeInTheDocument();
    expect(screen.getByText("Net worth counted")).toBeInTheDocument();
    expect(screen.getByText(/Leaving out Real estate\./)).toBeInTheDocument();
    expect(screen.queryByText("Loans and net worth")).toBeNull();
    fireEvent.click(within(table).getByText("FY 2025-26"));
    expect(await screen.findByText("By asset class · FY 2025-26")).toBeInTheDocument();
    expect(screen.getByText("FDs & bonds")).toBeInTheDocument();
  });
  test("tracks read afresh keep the report on view until the new one is worked out", async () => {
    const fd = ledger.db.prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', ?, 'SBI', ?)");
    fd.run("SBI FD", JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" }));
    const { client } = renderReports();
    const headline = async () => (await screen.findByText("Net worth today")).nextElementSibling!.textContent;
    const first = await headline();
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());

    let loading = false;
    const watch = new MutationObserver(() => {
      loading ||= screen.queryByRole("status") !== null || screen.queryByText("Net worth today") === null;
    });
    watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    fd.run("HDFC FD", JSON.stringify({ principal: 200000, rate: 7, start: "2025-06-01", maturity: "2028-06-01", compounding: "quarterly" }));
    await client.invalidateQueries();
    await waitFor(async () => expect(await headline()).not.toBe(first));
    watch.disconnect();
    expect(loading).toBe(false);
  });
  test("a revisit after the tracks were read afresh shows the last report at once, then the new one", async () => {
    const fd = ledger.db.prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', ?, 'SBI', ?)");
    fd.run("SBI FD", JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" }));
    const { client, unmount } = renderReports();
    const headline = () => screen.getByText("Net worth today").nextElementSibling!.textContent;
    await screen.findByText("Net worth today");
    const first = headline();
    unmount();

    fd.run("HDFC FD", JSON.stringify({ principal: 200000, rate: 7, start: "2025-06-01", maturity: "2028-06-01", compounding: "quarterly" }));
    // Read afresh while away, as when another screen showing the tracks is open.
    await client.refetchQueries({ queryKey: ["portfolio", "tracks"] });
    render(
      <QueryClientProvider client={client}>
        <FeedbackProvider>
          <MemoryRouter initialEntries={["/reports"]}>
            <AppProvider lock={async () => undefined}>
              <ReportsPage />
            </AppProvider>
          </MemoryRouter>
        </FeedbackProvider>
      </QueryClientProvider>,
    );
    expect(headline()).toBe(first);
    // Drawn whole from memory: the parts below the summary are not laid out in turn.
    expect(screen.getByRole("heading", { name: "The numbers" })).toBeInTheDocument();
    await waitFor(() => expect(headline()).not.toBe(first));
  });

  describe("opened afresh on a ledger whose figures were kept", () => {
    beforeEach(() => snapshotsOfToday(ledger.db));
    const FD = JSON.stringify({ principal: 500000, rate: 7.5, start: "2024-12-16", maturity: "2029-12-16", compounding: "quarterly" });
    const addFd = (name: string) => ledger.db.prepare("INSERT INTO assets(member_id, type, name, institution, data) VALUES (1, 'fd', ?, 'SBI', ?)").run(name, FD);
    const kept = () => ledger.db.prepare("SELECT key, value FROM kept_figures WHERE name = 'wealth-growth'").all() as Array<{ key: string; value: string }>;
    const headline = () => screen.getByText("Net worth today").nextElementSibling!.textContent;
    const ready = screenReady;

    const open = () => openAfresh(<ReportsPage />, "/reports");

    /** A first visit: the figures worked out, drawn and kept. */
    async function firstVisit(): Promise<string | null> {
      addFd("SBI FD");
      // Some price history in: the screen does not go on to fetch it (a write) by itself.
      ledger.db.prepare("INSERT INTO history(key, date, value) VALUES ('fx:USD', '2025-01-31', 86.5)").run();
      const { unmount } = open();
      await screen.findByText("Net worth today");
      await waitFor(() => expect(kept()).toHaveLength(1));
      const shown = headline();
      unmount();
      return shown;
    }

    test("are drawn, the screen ready, before the tracks are built; then the live ones, kept once only", async () => {
      const shown = await firstVisit();
      // The screen's own figures: the sidebar beside it keeps its counts too.
      const writes = () =>
        ledger.shell.called("db_execute").filter((c) => String(c.sql).includes("kept_figures") && (c.params as unknown[])?.[0] === "wealth-growth").length;
      const before = writes();
      const release = holdHistory(ledger.shell);
      open();
      expect(await screen.findByText("Net worth today")).toBeInTheDocument();
      expect(headline()).toBe(shown);
      // Drawn in turns, the screen is ready only once the last of them is.
      await waitFor(() => expect(ready()).toBe("true"));
      for (const name of ["Net worth and your own money", "Year by year", "The numbers"]) expect(screen.getByRole("heading", { name })).toBeInTheDocument();
      // A year opened before the tracks are in waits for them.
      fireEvent.click(screen.getByText("FY 2025-26"));
      expect(await screen.findByRole("status")).toBeInTheDocument();
      release();
      expect(await screen.findByText("By asset class · FY 2025-26")).toBeInTheDocument();
      expect(headline()).toBe(shown);
      // The same figures worked out again are not written again.
      await new Promise((r) => setTimeout(r, 50));
      expect(writes()).toBe(before);
    });

    test.each<[string, () => void]>([
      ["after a write", () => addFd("HDFC FD")],
      ["on another day", () => vi.setSystemTime(new Date("2026-12-17T10:00:00"))],
      ...OTHER_VIEWS,
    ])("are not drawn %s", async (_, change) => {
      await firstVisit();
      change();
      await drawnOnlyLive(ledger.shell, open, "Wealth growth", () => screen.queryByText(/Net worth (today|counted)/));
    });

    test("kept figures that differ from the live ones give way to them, and are replaced in the ledger", async () => {
      const shown = await firstVisit();
      const [row] = kept();
      const figures = JSON.parse(row.value) as { rows: Array<{ nwEnd: number }> };
      figures.rows[figures.rows.length - 1].nwEnd = 123_45_67_890;
      ledger.db.prepare("UPDATE kept_figures SET value = ? WHERE name = 'wealth-growth'").run(JSON.stringify(figures));
      const release = holdHistory(ledger.shell);
      open();
      await waitFor(() => expect(headline()).toBe(inrShort(123_45_67_890)));
      release();
      await waitFor(() => expect(headline()).toBe(shown));
      await waitFor(() => expect(kept()[0].value).not.toContain("1234567890"));
    });
  });
});
