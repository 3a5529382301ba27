/** What really happened to a holding, valued the way its position is: the money, and its value on any date. */
import type { TransactionRow } from "@/data/records";
import { valueOnOrBefore, type Track } from "@/engines/growth";
import { lastDateOnOrBefore } from "@/engines/dates";
import type { Position } from "@/engines/portfolio";
import type { MoneyEntry, PricePoint } from "@/engines/whatIf";

const TINY = 1e-9;

/** The track's money, else the transactions' amounts. */
export function holdingMoney(track: Track | undefined, txns: ReadonlyArray<TransactionRow>): MoneyEntry[] {
  if (track) return track.money.map((m) => ({ date: m.date, amount: m.amount }));
  return txns.filter((t) => t.amount_minor !== 0).map((t) => ({ date: t.date, amount: t.amount_minor / 100 }));
}

/** The flows that changed the holding's size: the track's, else the transactions with both units and amount. */
export function holdingCapital(track: Track | undefined, txns: ReadonlyArray<TransactionRow>): MoneyEntry[] {
  if (track) return track.capital.map((m) => ({ date: m.date, amount: m.amount }));
  return txns.filter((t) => t.amount_minor !== 0 && (Number(t.units) || 0) !== 0).map((t) => ({ date: t.date, amount: t.amount_minor / 100 }));
}

/**
 * The holding's value on a date: today's value from today on; before, the
 * units then held at the series' price, scaled as the position turns its
 * price into rupees; without a series, the track's value.
 */
export function holdingValueAt(
  position: Pick<Position, "units" | "price" | "value">,
  txns: ReadonlyArray<Pick<TransactionRow, "date" | "units">>,
  series: ReadonlyArray<PricePoint> | null | undefined,
  track: Track | undefined,
  today: string,
): (date: string) => number {
  if (!series || !series.length) return (date) => (date >= today ? position.value : track ? track.value(date) : 0);
  const price = position.price ?? 0;
  const scale = price > 0 && position.units > TINY ? position.value / (position.units * price) : 1;
  const sorted = [...txns].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const dates: string[] = [];
  const held: number[] = [];
  let units = 0;
  for (const t of sorted) {
    units += Number(t.units) || 0;
    if (dates.length && dates[dates.length - 1] === t.date) held[held.length - 1] = units;
    else {
      dates.push(t.date);
      held.push(units);
    }
  }
  const unitsOn = (date: string) => {
    const found = lastDateOnOrBefore(dates, date);
    return found < 0 ? 0 : held[found];
  };
  return (date) => {
    if (date >= today) return position.value;
    const u = unitsOn(date);
    if (u <= TINY) return 0;
    return u * (valueOnOrBefore(series, date) ?? series[0].value) * scale;
  };
}
