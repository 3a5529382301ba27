/** "How it has grown": the holding's value over time against the paths its money could have taken. */
import { useMemo, useState } from "react";
import { fmtDate, todayIso } from "@/engines/dates";
import { actualPath, gridFor, growthPoints, pathLabel, pressBenchmark, type BenchmarkChoice, type GrowthRange } from "@/engines/whatIf";
import { Loading, NoticeStrip, SectionCard, Segmented } from "@/ui";
import { isRupee } from "../holdingText";
import { shortDisplayName } from "@/engines/displayNames";
import { BenchmarkButtons } from "./BenchmarkButtons";
import { BenchmarkSearch } from "./BenchmarkSearch";
import { GrowthChart } from "./GrowthChart";
import { holdingCapital, holdingMoney, holdingValueAt } from "./holdingPath";
import type { HoldingPanelProps } from "./types";
import { useHoldingSeries, useHoldingTrack } from "./panelQueries";
import { PathTable, type PathRow } from "./PathTable";
import { RateInput } from "./RateInput";
import { useBenchmarkSlots } from "./useBenchmarkSlots";

const RANGES: ReadonlyArray<{ value: GrowthRange; label: string }> = [
  { value: "1Y", label: "1Y" },
  { value: "3Y", label: "3Y" },
  { value: "5Y", label: "5Y" },
  { value: "All", label: "All" },
];
const SLOT_NAMES = ["Path B", "Path C"];
/** Chips compare with a deposit at 7%: a holding has no deposit rate of its own. */
const CHIP_RATE = 0.07;

export function HoldingGrowthCard({ position, transactions }: Pick<HoldingPanelProps, "position" | "transactions">) {
  const inst = position.instrument;
  const today = todayIso();
  const { track, isLoading } = useHoldingTrack(position);
  const series = useHoldingSeries(inst.kind, inst.amfi_code as string | null, inst.symbol);
  const [range, setRange] = useState<GrowthRange>("All");

  const money = useMemo(() => holdingMoney(track, transactions), [track, transactions]);
  const capital = useMemo(() => holdingCapital(track, transactions), [track, transactions]);
  const first = money.reduce((d, m) => (m.date < d ? m.date : d), money.length ? money[0].date : today);
  const { grid, weekly } = useMemo(() => gridFor(first, today), [first, today]);
  const loaded = series.data ?? null;
  const actual = useMemo(() => {
    if (!money.length) return null;
    return actualPath(money, holdingValueAt(position, transactions, loaded, track, today), today, grid);
  }, [money, position, transactions, loaded, track, today, grid]);
  const { slots, choose, results } = useBenchmarkSlots(money, today, 2, grid);
  // Kept while nothing it is drawn from changes, so the page drawn again (a dialog opened) keeps its chart.
  const points = useMemo(
    () =>
      actual
        ? growthPoints(
            actual,
            capital,
            transactions.map((t) => ({ date: t.date, units: Number(t.units) || 0 })),
            results,
            range,
            today,
          )
        : [],
    [actual, capital, transactions, results, range, today],
  );

  const name = shortDisplayName(inst.name);
  const press = (key: string, choice: BenchmarkChoice) => {
    const before = slots.map((s) => (s.key && s.choice ? { key: s.key, choice: s.choice } : null));
    const after = pressBenchmark(before, { key, choice });
    after.forEach((s, i) => {
      if (s?.key !== before[i]?.key) choose(i, s?.choice ?? null, s?.key ?? null);
    });
  };

  const sub = money.length
    ? `Since your first investment on ${fmtDate(first)} · ${weekly ? "weekly" : "monthly"} values${series.isLoading ? " · loading price history…" : ""}`
    : "No dated money in or out yet";

  // One drawing, from the holding's own track: none first from its transactions alone.
  if (isLoading) {
    return (
      <SectionCard title="How it has grown">
        <Loading />
      </SectionCard>
    );
  }
  if (!actual) {
    return (
      <SectionCard title="How it has grown" sub={sub}>
        <p className="px-5 py-6 text-muted">Add a transaction to see this holding's growth.</p>
      </SectionCard>
    );
  }

  const labels = [name, ...slots.map((s, i) => pathLabel(s.choice, SLOT_NAMES[i]))];
  const noSeries = !series.isLoading && (series.isError || (series.data !== undefined && !series.data?.length));
  const shown = slots.some((s) => s.state !== "idle");
  const rows: PathRow[] = slots.flatMap((s, i) => {
    if (!s.choice) return [];
    const c = s.choice;
    const label =
      c.kind === "rate" && c.editable ? (
        <span className="inline-flex flex-wrap items-center gap-1.5">
          {c.label} <RateInput choice={c} onChange={(next) => choose(i, next, s.key)} />
        </span>
      ) : (
        pathLabel(c, SLOT_NAMES[i])
      );
    return [{ key: SLOT_NAMES[i], label, result: results[i], loading: s.state === "loading", error: s.state === "error" ? s.err : null, onRemove: () => choose(i, null) }];
  });
  const late = slots
    .map((s, i) => (results[i]?.lateStart ? ` ${pathLabel(s.choice, SLOT_NAMES[i])}'s history starts ${fmtDate(results[i]!.lateStart)}.` : ""))
    .join("");

  return (
    <SectionCard title="How it has grown" sub={sub} action={<Segmented value={range} onChange={setRange} options={RANGES} />}>
      <div className="flex flex-col gap-4 px-5 py-4">
        {noSeries && (
          <NoticeStrip>
            No price history could be fetched{series.isError ? " (offline?)" : ""}, so the line runs straight between your trade prices. It fills in with real
            ups and downs once prices load.
          </NoticeStrip>
        )}
        <GrowthChart points={points} labels={labels} slotsChosen={slots.map((s) => !!s.choice)} />
        <div className="flex flex-col gap-2">
          <div className="flex flex-wrap items-center gap-3">
            <span className="label-caps">Path not taken</span>
            <BenchmarkButtons chosen={slots.map((s) => s.key)} depositRate={CHIP_RATE} onPress={press} />
          </div>
          <BenchmarkSearch onPick={(choice) => press(`x:${choice.label}`, choice)} />
          <p className="text-[13px] text-muted">The same money on the same dates, put somewhere else. Pick up to two; a third replaces the second.</p>
        </div>
        {shown && <PathTable actual={actual} rows={rows} />}
        <p className="text-[12px] text-muted">
          Value uses daily NAV for funds and weekly closing prices for shares and ETFs
          {isRupee(inst.currency) ? "" : ", at today's exchange rate"}. Other paths ignore tax, exit loads and expense ratios; index paths exclude dividends and use
          month-end prices.{late}
        </p>
      </div>
    </SectionCard>
  );
}
