import { QueryClientProvider } from "@tanstack/react-query";
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import type Database from "better-sqlite3";
import { Component, type ReactNode } from "react";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { AppProvider } from "./AppContext";
import { createQueryClient } from "./queryClient";
import { dbBatch, dbExecute, SETTING_WRITE_SQL } from "@/bridge";
import { HISTORY_STARTS_SQL } from "@/data/historyRebuild";
import { TXN_STARTS_SQL } from "@/data/portfolio";
import { afterPaint, type Steps } from "@/engines/slices";
import { ScreenWork, ScreenWorkContext } from "@/ui/screenReady";
import { fyOf, todayIso } from "@/engines/dates";
import type { GrowthTracksResult } from "@/data/portfolio";
import { changesBefore, keptWith, periodMonths, useCashPeriodSummary, useCashSources, useCashYear, useGrowthTracks, usePortfolio, useSliced, type Kept } from "./portfolioQueries";

// When the model of a view is built, beside what the bridge is asked, in order.
const timeline: string[] = [];
// What a test does the moment a model is built, before the load that built it goes on.
const onModelBuilt: { run: (() => void) | null } = { run: null };
vi.mock("@/engines/portfolio", async (original) => {
  const engine = await original<typeof import("@/engines/portfolio")>();
  return {
    ...engine,
    buildPortfolioInSlices: async (...args: Parameters<typeof engine.buildPortfolioInSlices>) => {
      const model = await engine.buildPortfolioInSlices(...args);
      timeline.push("model built");
      onModelBuilt.run?.();
      return model;
    },
  };
});

describe.skipIf(!haveSchema)("portfolio queries", () => {
  let shell: FakeShell;
  let db: Database.Database;
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <AppProvider lock={async () => {}}>{children}</AppProvider>
    </QueryClientProvider>
  );

  beforeEach(() => {
    localStorage.clear();
    client.clear();
    db = openLedger();
    seedFamily(db);
    shell = installFakeShell(sqlHandlers(db));
  });
  afterEach(() => {
    onModelBuilt.run = null;
    shell.remove();
  });

  it("caches the view's portfolio under its member", async () => {
    const { result } = renderHook(() => usePortfolio(), { wrapper });
    await waitFor(() => expect(result.current.data).toBeDefined());
    expect(result.current.data!.p.memberId).toBeNull();
    expect(result.current.data!.raw.members).toHaveLength(2);
    expect(client.getQueryData(["portfolio", null])).toBe(result.current.data);
    const meera = renderHook(() => usePortfolio(2), { wrapper });
    await waitFor(() => expect(meera.result.current.data).toBeDefined());
    expect(meera.result.current.data!.p.positions.map((p) => p.key)).toEqual(["2:2"]);
  });

  it("gives the whole family's tracks when asked, whoever the sidebar has picked", async () => {
    localStorage.setItem("brisvale.member", "2");
    const { result } = renderHook(() => ({ view: useGrowthTracks(), family: useGrowthTracks(null) }), { wrapper });
    await waitFor(() => expect(result.current.view.data && result.current.family.data).toBeDefined());
    const keys = (r: typeof result.current.view) => r.data!.tracks.map((t) => t.key);
    expect(keys(result.current.view)).not.toContain("1:1");
    expect(keys(result.current.family)).toEqual(expect.arrayContaining(["1:1", "2:2"]));
  });

  it("reads the ledger once for the portfolio and the tracks shown together, and again after a write", async () => {
    const reads = () => shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL).length;
    const { result } = renderHook(() => ({ p: usePortfolio(), t: useGrowthTracks() }), { wrapper });
    await waitFor(() => expect(result.current.p.data && result.current.t.data).toBeTruthy());
    expect(reads()).toBe(1);

    // A refresh whose read of the members is held back ...
    const query = shell.handlers.db_query;
    let hold: (() => void) | null = null;
    shell.handlers.db_query = async (args) => {
      if (args.sql === "SELECT * FROM members ORDER BY sort, id" && hold === null) await new Promise<void>((r) => (hold = r));
      return query(args);
    };
    void client.invalidateQueries({ queryKey: ["portfolio"] });
    await waitFor(() => expect(hold).not.toBeNull());
    expect(reads()).toBe(2);
    // ... overtaken by a write and its invalidation: the loads start again on a read of their own.
    db.prepare("INSERT INTO members(id, name, sort) VALUES (9, 'Kavya', 9)").run();
    const again = client.invalidateQueries({ queryKey: ["portfolio"] });
    await waitFor(() => expect(reads()).toBe(3));
    hold!();
    await act(() => again);
    // The model is built a frame after its rows; a busy machine may need more than that.
    await waitFor(() => expect(result.current.p.data?.raw.members.map((m) => m.name)).toContain("Kavya"));
    await waitFor(() => expect(result.current.t.data?.members.map((m) => m.name)).toContain("Kavya"));
    expect(reads()).toBe(3);
  });

  it("asks for the history once the view's model is built, unless a screen opened with the ledger read it ahead", async () => {
    const HISTORY = HISTORY_STARTS_SQL;
    const query = shell.handlers.db_query;
    shell.handlers.db_query = async (args) => {
      if (args.sql === HISTORY) timeline.push("history asked");
      return query(args);
    };
    timeline.length = 0;
    const { result } = renderHook(() => useGrowthTracks(), { wrapper });
    await waitFor(() => expect(result.current.data).toBeDefined());
    expect(timeline.indexOf("model built")).toBeGreaterThanOrEqual(0);
    expect(timeline.indexOf("model built")).toBeLessThan(timeline.indexOf("history asked"));
  });

  it("a ledger locked while its tracks are built asks for nothing more and leaves nothing cached", async () => {
    const HISTORY = HISTORY_STARTS_SQL;
    // Locking empties the cache the moment the view's model is in, before the history is asked for.
    timeline.length = 0;
    onModelBuilt.run = () => client.clear();
    renderHook(() => useGrowthTracks(), { wrapper });
    await waitFor(() => expect(timeline).toContain("model built"));
    // Past any frame a read might still wait for.
    for (let i = 0; i < 3; i++) await act(() => afterPaint());
    expect(shell.called("db_query").filter((a) => a.sql === HISTORY)).toHaveLength(0);
    expect(client.getQueryCache().getAll()).toHaveLength(0);
  });

  it("keeps the ledger read for screens opened later, until a write touches its tables", async () => {
    const reads = (sql: string) => shell.called("db_query").filter((a) => a.sql === sql).length;
    const txns = () => reads(TXN_STARTS_SQL);
    const history = () => reads(HISTORY_STARTS_SQL);
    const first = renderHook(() => usePortfolio(), { wrapper });
    await waitFor(() => expect(first.result.current.data).toBeDefined());
    first.unmount();
    // Later screens: another member's model, the tracks, the family's tracks.
    const later = renderHook(() => ({ meera: usePortfolio(2), tracks: useGrowthTracks(), family: useGrowthTracks(null) }), { wrapper });
    await waitFor(() => expect(later.result.current.meera.data && later.result.current.tracks.data && later.result.current.family.data).toBeTruthy());
    expect([txns(), history()]).toEqual([1, 1]);

    // Today's snapshots, written by the load itself, leave the cache as it is.
    await act(() => dbExecute("INSERT OR REPLACE INTO snapshots(date, member_id, assets, liabilities, invested) VALUES ('2025-06-30', 0, 1, 0, 1)"));
    // A new purchase through the bridge: the open screens read and build again.
    const before = later.result.current.meera.data!.raw.txns.length;
    await act(() => dbExecute("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor, source) VALUES (2, 2, '2025-06-01', 'buy', 1, 10, 1000, 'manual')"));
    await waitFor(() => expect(later.result.current.meera.data!.raw.txns.length).toBe(before + 1));
    expect([txns(), history()]).toEqual([2, 1]);
  });

  it("shows a price refresh's new status without reading the ledger or building its figures again", async () => {
    const txns = () => shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL).length;
    const { result } = renderHook(() => ({ p: usePortfolio(), t: useGrowthTracks() }), { wrapper });
    await waitFor(() => expect(result.current.p.data && result.current.t.data).toBeTruthy());
    const first = result.current.p.data!;
    const tracks = result.current.t.data;
    timeline.length = 0;
    // What a refresh that found nothing new writes: its time, its failures, the market strip.
    await act(() =>
      dbBatch([
        { sql: SETTING_WRITE_SQL, params: ["prices_updated_at", "2025-06-30T11:45:00.000Z"] },
        { sql: SETTING_WRITE_SQL, params: ["prices_refresh_failed", '{"holdings":0,"sources":1}'] },
        { sql: SETTING_WRITE_SQL, params: ["market_indicators", '{"quotes":{}}'] },
      ]),
    );
    await waitFor(() => expect(result.current.p.data!.p.pricesUpdatedAt).toBe("2025-06-30T11:45:00.000Z"));
    const shown = result.current.p.data!;
    expect(shown.p.refreshIssues).toEqual({ holdings: 0, sources: 1 });
    expect(shown.raw.settings.market_indicators).toBe('{"quotes":{}}');
    expect(shown.p.positions).toBe(first.p.positions);
    expect(result.current.t.data).toBe(tracks);
    expect(txns()).toBe(1);
    expect(timeline).not.toContain("model built");
    // The status is not what the ledger's change count counts: the rows shown stand at the count they were read at.
    expect(changesBefore(first.raw, tracks!)).toEqual(expect.any(Number));
    expect(changesBefore(shown.raw, tracks!)).toBe(changesBefore(first.raw, tracks!));
    // Every screen asking for the model gets that same one.
    const other = renderHook(() => usePortfolio(), { wrapper });
    await waitFor(() => expect(other.result.current.data).toBe(shown));
  });

  it("loads a shown screen again once when a job writes batch after batch", async () => {
    const reads = () => shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL).length;
    const { result } = renderHook(() => usePortfolio(), { wrapper });
    await waitFor(() => expect(result.current.data).toBeDefined());
    const first = result.current.data;
    for (let i = 0; i < 5; i++) {
      await act(() => dbExecute("UPDATE transactions SET price = ? WHERE id = (SELECT min(id) FROM transactions)", [1000 + i]));
    }
    // Stale at once: a screen opened now would read afresh; the one shown keeps its figures meanwhile.
    expect(client.getQueryState(["portfolio", null])?.isInvalidated).toBe(true);
    expect(result.current.data).toBe(first);
    await waitFor(() => expect(result.current.data).not.toBe(first));
    expect(result.current.data!.raw.txns.some((t) => t.price === 1004)).toBe(true);
    expect(reads()).toBe(2);
  });

  it("gives a year's cash-flow ledger and period summaries once tracks and income are in", async () => {
    const { result } = renderHook(() => ({ year: useCashYear(2025, "fy"), period: useCashPeriodSummary() }), { wrapper });
    await waitFor(() => expect(result.current.year.data).toBeDefined());
    expect(result.current.year.data!.months.map((m) => m.key)[0]).toBe("2025-04");
    expect(result.current.year.data!.hasIncome).toBe(true);
    await waitFor(() => expect(result.current.period).toBeDefined());
    // June 2025 alone: salary, rent and the deposit's interest paid out.
    expect(result.current.period!("2025-06-01", "2025-06-30").income).toBeCloseTo(175794.7, 2);
  });

  it("hands the tracks over with this year's cash flow worked out when its sources are in, so the two are drawn together", async () => {
    const sources = renderHook(() => useCashSources(), { wrapper });
    await waitFor(() => expect(sources.result.current.data).toBeDefined());
    const asOf = todayIso();
    // What the year stands at the moment the tracks arrive, before anything drawn from them asks.
    const atArrival: unknown[] = [];
    const off = client.getQueryCache().subscribe((e) => {
      if (e.type !== "updated" || e.action.type !== "success" || e.query.queryKey[1] !== "tracks") return;
      atArrival.push(keptWith(e.query.state.data as GrowthTracksResult, sources.result.current.data!).get(`${fyOf(asOf)}:fy:${asOf}`));
    });
    try {
      const { result } = renderHook(() => useGrowthTracks(), { wrapper });
      await waitFor(() => expect(result.current.data).toBeDefined());
    } finally {
      off();
    }
    expect(atArrival).toHaveLength(1);
    expect(atArrival[0]).toMatchObject({ months: expect.any(Array) });
    expect(atArrival[0]).not.toBeInstanceOf(Promise);
  });

  it.each([
    ["2025-04-01", "2025-05-31", ["2025-04", "2025-05"]],
    ["2025-04-02", "2025-05-31", ["2025-05"]],
    ["2025-06-01", "2026-01-31", ["2025-06", "2025-07"]],
  ])("months of %s to %s as of 20 Jul 2025", (from, to, months) => {
    expect(periodMonths(from, to, "2025-07-20")).toEqual(months);
  });
});

describe("useSliced", () => {
  function* counted(runs: { n: number }, value: string, fail = false): Steps<string> {
    runs.n++;
    yield;
    if (fail) throw new Error("bad month");
    yield;
    return value;
  }

  function watch() {
    const work = new ScreenWork();
    const wrapper = ({ children }: { children: ReactNode }) => <ScreenWorkContext.Provider value={work}>{children}</ScreenWorkContext.Provider>;
    return { work, wrapper };
  }

  test("holds the screen until the result is built once for every caller, then draws it from memory", async () => {
    const { work, wrapper } = watch();
    const kept = new Map<string, Kept<string>>();
    const runs = { n: 0 };
    const use = () => [useSliced(kept, "2025", () => counted(runs, "year")), useSliced(kept, "2025", () => counted(runs, "other"))];
    const first = renderHook(use, { wrapper });
    expect(first.result.current).toEqual([undefined, undefined]);
    expect(work.idle).toBe(false);
    await waitFor(() => expect(first.result.current).toEqual(["year", "year"]));
    expect(work.idle).toBe(true);
    first.unmount();
    const again = renderHook(use, { wrapper });
    expect(again.result.current).toEqual(["year", "year"]);
    expect(work.idle).toBe(true);
    expect(runs.n).toBe(1);
  });

  test("keeps what was shown for the key on view, not ready, while the result of newer rows is built", async () => {
    const { work, wrapper } = watch();
    const runs = { n: 0 };
    const view = renderHook(({ kept, key, value }: { kept: Map<string, Kept<string>>; key: string; value: string }) => useSliced(kept, key, () => counted(runs, value)), {
      wrapper,
      initialProps: { kept: new Map(), key: "2025", value: "old" },
    });
    await waitFor(() => expect(view.result.current).toBe("old"));
    view.rerender({ kept: new Map(), key: "2025", value: "new" });
    expect(view.result.current).toBe("old");
    expect(work.idle).toBe(false);
    await waitFor(() => expect(view.result.current).toBe("new"));
    expect(work.idle).toBe(true);
    // Another year is not drawn with the figures of the last one.
    view.rerender({ kept: new Map(), key: "2024", value: "2024" });
    expect(view.result.current).toBeUndefined();
    await waitFor(() => expect(view.result.current).toBe("2024"));
  });

  test("holds the screen while what it is built from is still read, so the frame those rows land in is not ready", async () => {
    const { work, wrapper } = watch();
    const runs = { n: 0 };
    const view = renderHook(({ kept, due }: { kept: Map<string, Kept<string>> | undefined; due: boolean }) => useSliced(kept, "2025", () => counted(runs, "year"), due), {
      wrapper,
      initialProps: { kept: undefined as Map<string, Kept<string>> | undefined, due: true },
    });
    expect(work.idle).toBe(false);
    // The rows are in (the tracks): held on while the result is built.
    view.rerender({ kept: new Map(), due: false });
    expect(work.idle).toBe(false);
    await waitFor(() => expect(view.result.current).toBe("year"));
    expect(work.idle).toBe(true);
    // Rows that failed to come leave nothing to wait for.
    view.rerender({ kept: undefined, due: false });
    expect(work.idle).toBe(true);
  });

  test("a build that fails fails the screen, and the next caller builds again", async () => {
    const kept = new Map<string, Kept<string>>();
    const runs = { n: 0 };
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let caught: unknown = null;
    class Boundary extends Component<{ children: ReactNode }, { failed: boolean }> {
      state = { failed: false };
      static getDerivedStateFromError() {
        return { failed: true };
      }
      componentDidCatch(e: unknown) {
        caught = e;
      }
      render() {
        return this.state.failed ? null : this.props.children;
      }
    }
    function Year({ fail }: { fail: boolean }) {
      return <>{useSliced(kept, "2025", () => counted(runs, "year", fail))}</>;
    }
    render(
      <Boundary>
        <Year fail />
      </Boundary>,
    );
    await waitFor(() => expect(caught).toEqual(new Error("bad month")));
    expect(kept.has("2025")).toBe(false);
    render(<Year fail={false} />);
    expect(await screen.findByText("year")).toBeInTheDocument();
    expect(runs.n).toBe(2);
    errors.mockRestore();
  });
});
