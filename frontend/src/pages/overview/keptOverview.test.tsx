import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Route, Routes, useLocation } from "react-router";
import type Database from "better-sqlite3";
import { AppProvider } from "@/state/AppContext";
import { dbExecute } from "@/bridge/db";
import { HISTORY_STARTS_SQL } from "@/data/historyRebuild";
import { TXN_STARTS_SQL } from "@/data/portfolio";
import { addDays, todayIso } from "@/engines/dates";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell, type Handler } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { tracksKey } from "@/state/portfolioQueries";
import { OverviewPage } from "./OverviewPage";
import { splitAmount } from "./NetWorthCard";
import type { OverviewFigures } from "./overviewFigures";

describe.skipIf(!haveSchema)("the Overview from figures kept in the ledger", () => {
  let shell: FakeShell;
  let db: Database.Database;
  // While set, the whole history's read never ends: the growth tracks are never built.
  let historyHeld = false;
  // While set, no read of the transactions ends: the model is never built.
  let modelHeld = false;
  // Every write of kept figures.
  let keeps: string[] = [];
  // What was on view each time the whole history was asked for.
  let historyAsked: string[] = [];
  beforeEach(() => {
    localStorage.clear();
    historyHeld = false;
    modelHeld = false;
    historyAsked = [];
    keeps = [];
    db = openLedger();
    seedFamily(db);
    const handlers = sqlHandlers(db);
    const query = handlers.db_query;
    const execute = handlers.db_execute;
    const heldQuery: Handler = (args) => {
      if (modelHeld && String(args.sql) === TXN_STARTS_SQL) return new Promise(() => {});
      if (String(args.sql) !== HISTORY_STARTS_SQL) return query(args);
      const growth = [...document.querySelectorAll("h2")].some((h) => h.textContent === "Growth by year");
      historyAsked.push(`${document.querySelector("[data-overview]")?.getAttribute("data-overview") ?? "nothing"}${growth ? ", growth drawn" : ""}`);
      return historyHeld ? new Promise(() => {}) : query(args);
    };
    const countedExecute: Handler = (args) => {
      if (/kept_figures/.test(String(args.sql))) keeps.push(String(args.sql));
      return execute(args);
    };
    shell = installFakeShell({ ...handlers, db_query: heldQuery, db_execute: countedExecute, drive_status: () => ({ connected: false }) });
  });
  afterEach(() => {
    vi.useRealTimers();
    shell.remove();
    db.close();
  });

  function Elsewhere() {
    return <p data-testid="elsewhere">{useLocation().pathname}</p>;
  }
  const show = () =>
    renderPage(
      <AppProvider lock={async () => {}}>
        <Routes>
          <Route path="/" element={<OverviewPage />} />
          <Route path="*" element={<Elsewhere />} />
        </Routes>
      </AppProvider>,
    );
  const overview = () => document.querySelector("[data-overview]");
  const kept = () => db.prepare("SELECT name, key, changes, value FROM kept_figures").all() as Array<{ name: string; key: string; changes: number; value: string }>;

  /** The whole screen's text: the header's and every card's. */
  const screenText = () => document.body.textContent;

  /**
   * Draws the Overview from the live model and tracks until its figures are kept, then leaves it
   * as a lock does; `drawn` is the screen's text as the live figures drew it.
   */
  async function keepOnce() {
    const first = show();

    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    await waitFor(() => expect(kept()).toHaveLength(1));
    // The lower half follows once the upper half is painted; this card is its last.
    await screen.findByRole("heading", { name: "By member" });
    const drawn = screenText();
    first.client.clear();
    first.unmount();
    keeps = [];
    return Object.assign(JSON.parse(kept()[0].value) as OverviewFigures, { drawn });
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

  it("draw the whole screen, ready, as the live figures drew it, while the ledger's rows are still being read", async () => {
    const figures = await keepOnce();
    modelHeld = true;
    historyHeld = true;
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    expect(screen.getByTestId("net-worth-figure")).toHaveTextContent(splitAmount(figures.model.netWorth.totals.netWorth).figure);
    expect(screen.getByTestId("price-status")).toBeInTheDocument();
    for (const card of ["Where it sits", "Growth by year", "Next 12 months", "Largest holdings", "This month", "Ledger completeness", "Coming up", "Returns by asset class", "By member"])
      expect(await screen.findByRole("heading", { name: card })).toBeInTheDocument();
    expect(screenText()).toBe(figures.drawn);
  });

  it.each<[string, () => HTMLElement, RegExp]>([
    ["a class where it sits", () => within(screen.getByRole("heading", { name: "Where it sits" }).closest("section")!).getAllByRole("button")[0], /^\/[a-z]/],
    ["a largest holding", () => within(screen.getByRole("heading", { name: "Largest holdings" }).closest("section")!).getAllByRole("button")[0], /^\/[a-z]+\/./],
  ])("open what they show when clicked before the model is built: %s", async (_what, target, path) => {
    await keepOnce();
    modelHeld = true;
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    await screen.findByRole("heading", { name: "Largest holdings" });
    fireEvent.click(target());
    expect((await screen.findByTestId("elsewhere")).textContent).toMatch(path);
  });

  it("show the price refresh's status as it stands, which moves no change count", async () => {
    await keepOnce();
    db.prepare("INSERT OR REPLACE INTO settings(key, value) VALUES ('prices_refresh_failed', ?)").run(JSON.stringify({ holdings: 0, sources: 2 }));
    modelHeld = true;
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    expect(screen.getByTestId("price-status")).toHaveTextContent("2 price sources didn't answer");
  });

  it("are not written again when the live figures are the same", async () => {
    await keepOnce();
    const { client } = show();
    await waitFor(() => expect(client.getQueryData(tracksKey(null))).toBeDefined());
    await waitFor(() => expect(screen.getByRole("heading", { name: "Wealth over time" }).closest("section")).not.toHaveTextContent("Loading…"));
    await new Promise((r) => setTimeout(r, 200));
    expect(keeps).toEqual([]);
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
    // Loading again: its cards waiting for the live figures, or the whole screen while the model is read again.
    expect(overview()?.getAttribute("data-overview") ?? "loading").toBe("loading");
  });

  it("give way to the live figures, which are kept in their place", async () => {
    const figures = await keepOnce();
    const { drawn, ...live } = figures;
    // Figures kept by an earlier build of the same ledger that differ from what it works out now.
    const model = { ...live.model, netWorth: { ...live.model.netWorth, totals: { ...live.model.netWorth.totals, netWorth: 12_34_56_789 } } };
    const stale: OverviewFigures = { ...live, model, returns: [{ key: "gold", label: "Stale gold", value: 1, xirr: 0.5 }] };
    db.prepare("UPDATE kept_figures SET value = ?").run(JSON.stringify(stale));
    show();
    await waitFor(() => expect(overview()).toHaveAttribute("data-overview", "ready"));
    expect(await screen.findByRole("heading", { name: "Returns by asset class" })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Stale gold")).toBeNull());
    await waitFor(() => expect(screen.getByTestId("net-worth-figure")).toHaveTextContent(splitAmount(live.model.netWorth.totals.netWorth).figure));
    await waitFor(() => expect(JSON.parse(kept()[0].value)).toEqual(live));
    expect(screenText()).toBe(drawn);
    // Once, with the figures as they stand.
    expect(keeps).toHaveLength(1);
  });
});
