/**
 * "Path not taken" for a deposit or another asset: its money replayed into
 * two other places, from the beginning or from one of its maturities.
 */
import { useMemo, useState } from "react";
import { fmtDate, todayIso } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { actualPath, DEFAULT_DEPOSIT_RATE, moneyFrom, monthEndGrid, pathLabel, type MoneyEntry } from "@/engines/whatIf";
import { Button, Loading, Modal, Segmented, Select } from "@/ui";
import { useFamilyTracks } from "./panelQueries";
import { PathCard } from "./PathCard";
import { PathSlotCard } from "./PathSlotCard";
import { PathTable } from "./PathTable";
import { ValueOverTimeChart } from "./ValueOverTimeChart";
import { useBenchmarkSlots } from "./useBenchmarkSlots";

export interface PathStart {
  date: string;
  label: string;
}

export interface PathNotTakenDialogProps {
  /** The growth track's key: "a" and the asset id, or a holding key. */
  trackKey: string;
  title: string;
  sub?: string;
  /** Maturities the comparison may start from. */
  starts?: ReadonlyArray<PathStart>;
  /** "start", or the date of one of the starts. */
  initialFrom?: string;
  fdRate?: number;
  onClose: () => void;
}

export const PATH_COLORS = ["var(--primary)", "var(--s3)", "var(--s5)"] as const;
const SLOT_NAMES = ["Path B", "Path C"];
const NO_MONEY: MoneyEntry[] = [];

export function PathNotTakenDialog({ trackKey, title, sub, starts = [], initialFrom, fdRate = DEFAULT_DEPOSIT_RATE, onClose }: PathNotTakenDialogProps) {
  const tracks = useFamilyTracks();
  const track = tracks.data?.tracks.find((t) => t.key === trackKey);
  const [from, setFrom] = useState(initialFrom || "start");
  const today = todayIso();
  const money = useMemo(() => {
    if (!track) return NO_MONEY;
    return from === "start" ? track.money.map((m) => ({ date: m.date, amount: m.amount })) : moneyFrom(track, from);
  }, [track, from]);
  const actual = useMemo(() => (track && money.length ? actualPath(money, track.value, today, monthEndGrid) : null), [track, money, today]);
  const { slots, choose, results } = useBenchmarkSlots(money, today);

  const body = () => {
    if (tracks.isLoading) return <Loading />;
    if (!track || !actual) return <p className="text-muted">This holding has no dated money in or out to replay, so there's nothing to compare yet.</p>;
    const firstDate = money.reduce((d, m) => (m.date < d ? m.date : d), money[0].date);
    const late = slots.map((s, i) =>
      results[i]?.lateStart ? ` ${pathLabel(s.choice, SLOT_NAMES[i])}'s price history starts ${fmtDate(results[i]!.lateStart)}; earlier money is bought at its first price.` : "",
    );
    const short = slots.map((s, i) =>
      results[i] && results[i]!.shortfall > 1 ? ` ${pathLabel(s.choice, SLOT_NAMES[i])} ran short by ${inr(results[i]!.shortfall)} when money was taken out.` : "",
    );
    const keys = slots.map((s) => s.key);
    return (
      <div className="flex flex-col gap-4">
        <p className="text-[13px] text-ink-2">
          {sub ? `${sub}. ` : ""}Pick up to two other places this money could have gone. Each gets exactly the same money on the same dates ({inrShort(actual.invested)} in
          {actual.withdrawn > 0 ? `, ${inrShort(actual.withdrawn)} out` : ""}), so the only difference is the instrument.
        </p>
        {starts.length > 0 && (
          <div className="flex flex-wrap items-center gap-3 text-[13px]">
            <span className="text-muted">Compare from</span>
            <Segmented
              value={from === "start" ? "start" : "maturity"}
              onChange={(v) => setFrom(v === "start" ? "start" : starts[starts.length - 1].date)}
              options={[
                { value: "start", label: "The beginning" },
                { value: "maturity", label: "A maturity" },
              ]}
            />
            {from !== "start" && (
              <Select aria-label="Maturity" value={from} onChange={(e) => setFrom(e.target.value)} className="h-8 w-auto">
                {starts.map((s) => (
                  <option key={s.date} value={s.date}>
                    {s.label}
                  </option>
                ))}
              </Select>
            )}
          </div>
        )}
        <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
          <PathCard color={PATH_COLORS[0]} title="Actual" name={title} result={actual} />
          {slots.map((s, i) => (
            <PathSlotCard
              key={SLOT_NAMES[i]}
              title={SLOT_NAMES[i]}
              color={PATH_COLORS[i + 1]}
              slot={s}
              result={results[i]}
              actual={actual}
              chosen={keys}
              depositRate={fdRate}
              onChoose={(choice, key = null) => choose(i, choice, key)}
            />
          ))}
        </div>
        <section className="rounded-lg border border-border">
          <header className="border-b border-line px-4 py-2.5 text-[14px] font-semibold text-ink">
            Value over time{from === "start" ? ` · since ${fmtDate(firstDate)}` : ` · from ${fmtDate(from)}`}
          </header>
          <div className="p-4">
            <ValueOverTimeChart
              paths={[actual, ...results]}
              labels={[title, ...slots.map((s, i) => pathLabel(s.choice, SLOT_NAMES[i]))]}
              colors={PATH_COLORS}
            />
          </div>
        </section>
        <PathTable
          actual={actual}
          rows={slots.flatMap((s, i) => (results[i] ? [{ key: SLOT_NAMES[i], label: pathLabel(s.choice, SLOT_NAMES[i]), result: results[i] }] : []))}
        />
        <p className="text-[12px] text-muted">
          Same money in and out on the same dates for every path; a withdrawal sells units at that day's price. Ignores taxes, exit loads, stamp duty and expense
          ratios; index paths exclude dividends. Shares and indices use month-end prices, funds use daily NAV. Nothing here is saved.{late.join("")}
          <span className="text-loss">{short.join("")}</span>
        </p>
      </div>
    );
  };

  return (
    <Modal open onClose={onClose} title={`Path not taken · ${title}`} width={960} footer={<Button onClick={onClose}>Close</Button>}>
      {body()}
    </Modal>
  );
}
