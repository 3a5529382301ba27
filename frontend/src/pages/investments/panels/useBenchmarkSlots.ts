/**
 * The two comparison slots ("Path B", "Path C"): what each holds, its
 * price history while it loads, and the replayed result of each.
 */
import { useCallback, useMemo, useRef, useState } from "react";
import { benchmarkSeries } from "@/data/whatIf";
import { monthEndGrid, simulatePath, type BenchmarkChoice, type Grid, type MoneyEntry, type PathResult, type PricePoint } from "@/engines/whatIf";
import { failureText } from "@/ui";

export interface Slot {
  /** Which chip or search result filled it ("nifty", "x:<label>"…). */
  key: string | null;
  choice: BenchmarkChoice | null;
  state: "idle" | "loading" | "ok" | "error";
  series: PricePoint[] | null;
  err: string | null;
}

const EMPTY: Slot = { key: null, choice: null, state: "idle", series: null, err: null };

export function useBenchmarkSlots(money: ReadonlyArray<MoneyEntry>, asOf: string, count = 2, grid: Grid = monthEndGrid) {
  const [slots, setSlots] = useState<Slot[]>(() => Array.from({ length: count }, () => EMPTY));
  // A later choice in a slot wins over a fetch still running for an earlier one.
  const turn = useRef<number[]>(Array.from({ length: count }, () => 0));

  const choose = useCallback((index: number, choice: BenchmarkChoice | null, key: string | null = null) => {
    const mine = ++turn.current[index];
    const put = (slot: Slot) => setSlots((all) => all.map((s, i) => (i === index ? slot : s)));
    if (!choice) return put(EMPTY);
    if (choice.kind === "rate") return put({ key, choice, state: "ok", series: null, err: null });
    put({ key, choice, state: "loading", series: null, err: null });
    benchmarkSeries(choice).then(
      (series) => {
        if (turn.current[index] !== mine) return;
        put(series.length ? { key, choice, state: "ok", series, err: null } : { key, choice, state: "error", series: null, err: "No price history found" });
      },
      (e: unknown) => {
        if (turn.current[index] === mine) put({ key, choice, state: "error", series: null, err: failureText(e) });
      },
    );
  }, []);

  const results = useMemo<Array<PathResult | null>>(
    () =>
      slots.map((s) => {
        if (!s.choice || !money.length || s.state !== "ok") return null;
        if (s.choice.kind === "rate") return simulatePath(money, { rate: s.choice.rate, compounding: s.choice.compounding }, asOf, grid);
        return s.series ? simulatePath(money, { series: s.series }, asOf, grid) : null;
      }),
    [slots, money, asOf, grid],
  );

  return { slots, choose, results };
}
