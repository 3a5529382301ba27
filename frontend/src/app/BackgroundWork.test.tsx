import { QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render } from "@testing-library/react";
import { installFakeShell } from "@/test/fakeShell";
import { afterOpeningReads, autolockMinutes, BackgroundWork, FIRST_REFRESH_WAIT_MS, refreshPeriodMs, type RefreshJobs } from "./BackgroundWork";
import { createQueryClient } from "@/state/queryClient";
import { PAINT_WAIT_MS } from "@/engines/slices";

afterEach(() => {
  delete window.__BRISVALE_IPC__;
  vi.useRealTimers();
});

function mount(settings: Record<string, string | null>, jobs?: RefreshJobs, after?: Promise<void>) {
  installFakeShell({
    db_query: ({ params }) => {
      const key = (params as string[])[0];
      return key in settings ? [{ value: settings[key] }] : [];
    },
  });
  const lock = vi.fn();
  const client = createQueryClient();
  const view = render(
    <QueryClientProvider client={client}>
      <BackgroundWork lock={lock} jobs={jobs} after={after} />
    </QueryClientProvider>,
  );
  return { lock, client, view };
}

const minutes = (n: number) => act(() => vi.advanceTimersByTimeAsync(n * 60_000));

describe("settings", () => {
  test.each<[string | null, number]>([
    [null, 15 * 60_000],
    ["30", 30 * 60_000],
    ["0", 15 * 60_000],
    ["", 15 * 60_000],
    ["soon", 15 * 60_000],
    ["-5", 15 * 60_000],
    ["2.5", 150_000],
    ["0.0001", 60_000],
    ["1e12", 2 ** 31 - 1],
  ])("refresh_minutes %j gives %i ms", (stored, ms) => {
    expect(refreshPeriodMs(stored)).toBe(ms);
  });

  test.each<[string | null, number]>([
    [null, 10],
    ["1", 1],
    ["0.5", 0.5],
    ["0", 0],
    ["-1", -1],
    ["never", 0],
  ])("autolock_minutes %j gives %d", (stored, limit) => {
    expect(autolockMinutes(stored)).toBe(limit);
  });
});

describe("idle lock", () => {
  beforeEach(() => vi.useFakeTimers());

  test("locks between the limit and 15 s after the last input", async () => {
    const { lock } = mount({ autolock_minutes: "1" });
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    fireEvent.keyDown(window, { key: "a" }); // at 59 s: the count starts again
    await act(() => vi.advanceTimersByTimeAsync(60_000)); // 119 s
    expect(lock).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(15_000)); // 134 s: 75 s idle
    expect(lock).toHaveBeenCalledTimes(1);
  });

  test("0 never locks", async () => {
    const { lock } = mount({ autolock_minutes: "0" });
    await minutes(120);
    expect(lock).not.toHaveBeenCalled();
  });

  test("unmounting stops the watch", async () => {
    const { lock, view } = mount({ autolock_minutes: "1" });
    view.unmount();
    await minutes(5);
    expect(lock).not.toHaveBeenCalled();
  });
});

describe("periodic refresh", () => {
  beforeEach(() => vi.useFakeTimers());

  test("runs within a few seconds of the unlock, then every period, and marks the portfolio stale once the day turns", async () => {
    vi.setSystemTime(new Date(2026, 11, 17, 23, 0));
    const refreshPrices = vi.fn(async () => undefined);
    const checkHistory = vi.fn(async () => false);
    const { client } = mount({ refresh_minutes: "30", autolock_minutes: "0" }, { refreshPrices, checkHistory });
    const invalidate = vi.spyOn(client, "invalidateQueries");
    await act(() => vi.advanceTimersByTimeAsync(FIRST_REFRESH_WAIT_MS));
    expect(refreshPrices).toHaveBeenCalledTimes(1);
    expect(checkHistory).toHaveBeenCalledTimes(1);
    await minutes(29);
    expect(refreshPrices).toHaveBeenCalledTimes(1);
    await minutes(1);
    expect(refreshPrices).toHaveBeenCalledTimes(2);
    // Its writes say what they changed; the same day needs nothing more.
    expect(invalidate).not.toHaveBeenCalled();
    await minutes(60);
    expect(refreshPrices).toHaveBeenCalledTimes(4);
    expect(invalidate).toHaveBeenCalledTimes(1);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["portfolio"] });
  });

  test("a history check that rebuilt something marks the portfolio stale", async () => {
    const checkHistory = vi.fn(async () => true);
    const { client } = mount({ autolock_minutes: "0" }, { refreshPrices: async () => undefined, checkHistory });
    const invalidate = vi.spyOn(client, "invalidateQueries");
    await act(() => vi.advanceTimersByTimeAsync(FIRST_REFRESH_WAIT_MS));
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["portfolio"] });
  });

  test("a failing price refresh does not stop the history check or the timer", async () => {
    const refreshPrices = vi.fn(async () => {
      throw new Error("offline");
    });
    const checkHistory = vi.fn(async () => true);
    mount({ autolock_minutes: "0" }, { refreshPrices, checkHistory });
    await act(() => vi.advanceTimersByTimeAsync(FIRST_REFRESH_WAIT_MS));
    await minutes(15);
    expect(refreshPrices).toHaveBeenCalledTimes(2);
    expect(checkHistory).toHaveBeenCalledTimes(2);
  });
});

describe("the first refresh", () => {
  beforeEach(() => vi.useFakeTimers());

  test("waits for the opening screen's reads, however they end", async () => {
    const client = createQueryClient();
    let finish!: () => void;
    const read = client.fetchQuery({ queryKey: ["portfolio", null], queryFn: () => new Promise<number>((r) => (finish = () => r(1))) });
    let done = false;
    void afterOpeningReads(client, FIRST_REFRESH_WAIT_MS).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(done).toBe(false);
    finish();
    await read;
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  test("waits for the first screen to be drawn, however long that takes, then for what is still reading", async () => {
    let drawn!: () => void;
    const after = new Promise<void>((r) => (drawn = r));
    const refreshPrices = vi.fn(async () => undefined);
    const { client } = mount({ autolock_minutes: "0" }, { refreshPrices }, after);
    await minutes(20);
    expect(refreshPrices).not.toHaveBeenCalled();
    let finish!: () => void;
    const read = client.fetchQuery({ queryKey: ["portfolio", null], queryFn: () => new Promise<number>((r) => (finish = () => r(1))) });
    drawn();
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(refreshPrices).not.toHaveBeenCalled();
    finish();
    await act(() => read);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(refreshPrices).toHaveBeenCalledTimes(1);
  });

  test("past the first screen, starts at once when nothing is reading", async () => {
    const refreshPrices = vi.fn(async () => undefined);
    mount({ autolock_minutes: "0" }, { refreshPrices }, Promise.resolve());
    // Two frames (a hidden page paints none: each waits its longest).
    await act(() => vi.advanceTimersByTimeAsync(2 * PAINT_WAIT_MS + 10));
    expect(refreshPrices).toHaveBeenCalledTimes(1);
  });

  test("starts anyway when a read hangs", async () => {
    const client = createQueryClient();
    void client.fetchQuery({ queryKey: ["stuck"], queryFn: () => new Promise<number>(() => undefined) });
    let done = false;
    void afterOpeningReads(client, FIRST_REFRESH_WAIT_MS).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(FIRST_REFRESH_WAIT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});
