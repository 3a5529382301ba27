import { screen, waitFor, within } from "@testing-library/react";
import type Database from "better-sqlite3";
import { AppProvider } from "@/state/AppContext";
import { dbExecute } from "@/bridge/db";
import { HISTORY_STARTS_SQL } from "@/data/historyRebuild";
import { addDays, todayIso } from "@/engines/dates";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell, type Handler } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { OverviewPage } from "./OverviewPage";
import type { OverviewFigures } from "./overviewFigures";

describe.skipIf(!haveSchema)("the Overview from figures kept in the ledger", () => {
  let shell: FakeShell;
  let db: Database.Database;
  // While set, the whole history's read never ends: the growth tracks are never built.
  let historyHeld = false;
  // What was on view each time the whole history was asked for.
  let historyAsked: string[] = [];
  beforeEach(() => {
    localStorage.clear();
    historyHeld = false;
    historyAsked = [];
    db = openLedger();
    seedFamily(db);
    const handlers = sqlHandlers(db);
    const query = handlers.db_query;
    const heldQuery: Handler = (args) => {
      if (String(args.sql) !== HISTORY_STARTS_SQL) return query(args);
      const growth = [...document.querySelectorAll("h2")].some((h) => h.textContent === "Growth by year");
      historyAsked.push(`${document.querySelector("[data-overview]")?.getAttribute("data-overview") ?? "nothing"}${growth ? ", growth drawn" : ""}`);
      return historyHeld ? new Promise(() => {}) : query(args);
    };
    shell = installFakeShell({ ...handlers, db_query: heldQuery, drive_status: () => ({ connected: false }) });
  });
  afterEach(() => {
    vi.useRealTimers();
    shell.remove();
    db.close();
  });

  const show = () =>
    renderPage(
      <AppProvider lock={async () => {}}>
        <OverviewPage />
      </AppProvider>,
    );
  const overview = () => document.querySelector("[data-overview]");
  const kept = () => db.prepare("SELECT name, key, changes, value FROM kept_figures").all() as Array<{ name: string; key: string; changes: number; value: string }>;

  /** Draws the Overview from the live tracks until its figures are kept, then leaves it as a lock does. */
  async function keepOnce() {
    const first = show();

    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    await waitFor(() => expect(kept()).toHaveLength(1));
    first.client.clear();
    first.unmount();
    return JSON.parse(kept()[0].value) as OverviewFigures;
  }

  it("are kept once the live figures are drawn, and drawn before the tracks on the next visit", async () => {
    const figures = await keepOnce();
    expect(kept()[0].name).toBe("overview:family");
    expect(kept()[0].changes).toBe((db.prepare("SELECT n FROM ledger_changes").get() as { n: number }).n);
    expect(figures.growthYears.length).toBeGreaterThan(0);
    expect(figures.returns.length).toBeGreaterThan(0);
    expect(figures.wealth.length).toBeGreaterThan(1);

    historyHeld = true;
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    // The lower half follows once the upper half is painted.
    expect(await screen.findByRole("heading", { name: "Growth by year" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Returns by asset class" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "This month" })).toBeInTheDocument();
    expect(within(screen.getByTestId("class-cards")).queryByText("…")).toBeNull();
    expect(screen.getByRole("heading", { name: "Wealth over time" }).closest("section")).not.toHaveTextContent("Loading…");
  });

  it("leave the history unread until the Overview is drawn from them", async () => {
    await keepOnce();
    expect(historyAsked).toEqual(["nothing"]);
    show();
    await waitFor(() => expect(historyAsked).toHaveLength(2));
    expect(historyAsked[1]).toBe("ready, growth drawn");
  });

  it.each<[string, () => void]>([
    ["a write to the ledger since", () => void db.prepare("UPDATE instruments SET name = name || ' ' WHERE id = (SELECT min(id) FROM instruments)").run()],
    ["a price fetched since", () => void db.prepare("INSERT OR REPLACE INTO prices(instrument_id, date, close) SELECT min(id), date('now'), 1 FROM instruments").run()],
    ["another member's view", () => localStorage.setItem("brisvale.member", "2")],
    ["the calendar year", () => localStorage.setItem("brisvale.basis", "calendar")],
    [
      "another day",
      () => {
        vi.useFakeTimers({ toFake: ["Date"] });
        vi.setSystemTime(new Date(`${addDays(todayIso(), 1)}T12:00:00`));
      },
    ],
  ])("are not drawn after %s", async (_what, change) => {
    await keepOnce();
    change();
    historyHeld = true;
    show();
    expect(await screen.findByTestId("class-cards")).toBeInTheDocument();
    // Given every chance to show them: the model is drawn, the tracks never come.
    await waitFor(() => expect(screen.getByRole("heading", { name: "Wealth over time" })).toBeInTheDocument());
    await new Promise((r) => setTimeout(r, 50));
    expect(overview()).toHaveAttribute("data-overview", "loading");
    expect(screen.queryByRole("heading", { name: "Growth by year" })).toBeNull();
    expect(within(screen.getByTestId("class-cards")).getAllByText("…").length).toBeGreaterThan(0);
  });

  it("are taken off the screen by a write made while they are on view", async () => {
    await keepOnce();
    historyHeld = true;
    show();
    expect(await screen.findByRole("heading", { name: "Growth by year" })).toBeInTheDocument();
    await dbExecute("UPDATE instruments SET name = name || ' ' WHERE id = (SELECT min(id) FROM instruments)");
    await waitFor(() => expect(screen.queryByRole("heading", { name: "Growth by year" })).toBeNull());
    expect(overview()).toHaveAttribute("data-overview", "loading");
  });

  it("give way to the live figures, which are kept in their place", async () => {
    const figures = await keepOnce();
    // Figures kept by an earlier build of the same ledger that differ from what it works out now.
    const stale: OverviewFigures = { ...figures, returns: [{ key: "gold", label: "Stale gold", value: 1, xirr: 0.5 }] };
    db.prepare("UPDATE kept_figures SET value = ?").run(JSON.stringify(stale));
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    expect(await screen.findByRole("heading", { name: "Returns by asset class" })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Stale gold")).toBeNull());
    await waitFor(() => expect(JSON.parse(kept()[0].value)).toEqual(figures));
  });
});
