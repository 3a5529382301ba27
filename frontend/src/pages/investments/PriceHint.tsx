/** The price of the holding on a chosen day, looked up as the user picks the date, and the line that shows it. */
import { Loader2 } from "lucide-react";
import { useEffect, useState } from "react";
import { priceOnDate, type DatedPrice } from "@/data/priceRefresh";
import { formatDateInput } from "@/engines/dates";
import { fmtNum } from "@/engines/money";
import { Button, useDateFormat } from "@/ui";
import { useInstrument } from "./holdingQueries";

export interface PriceLookup {
  state: "idle" | "loading" | "ok" | "none" | "error";
  p: DatedPrice | null;
  /** The date this answer is for. */
  asked?: string;
  /** Nothing to look the price up by (a fund without a scheme code, a share without a symbol). */
  unpriced?: boolean;
}

/**
 * The price a box shows until the person types one: the one looked up for `date`, rounded to
 * 4 decimals, or none. An answer for another date never counts, even for the render before the
 * lookup of the new date starts.
 */
export function lookedUpPrice(lookup: PriceLookup, date: string): number | null {
  return lookup.state === "ok" && lookup.p && lookup.asked === date ? Math.round(lookup.p.price * 1e4) / 1e4 : null;
}

const LOOKUP_DELAY_MS = 300;

export function usePriceOnDate(instrumentId: number, date: string): PriceLookup {
  const instrument = useInstrument(instrumentId).data;
  const [lookup, setLookup] = useState<PriceLookup>({ state: "idle", p: null });

  useEffect(() => {
    if (!instrument || !date) {
      setLookup({ state: "idle", p: null, asked: date });
      return;
    }
    const priced = instrument.kind === "mf" ? !!instrument.amfi_code : !!instrument.symbol;
    if (!priced) {
      setLookup({ state: "none", p: null, asked: date, unpriced: true });
      return;
    }
    setLookup({ state: "loading", p: null, asked: date });
    let live = true;
    const timer = setTimeout(() => {
      priceOnDate(instrument, date).then(
        (p) => live && setLookup(p ? { state: "ok", p, asked: date } : { state: "none", p: null, asked: date }),
        () => live && setLookup({ state: "error", p: null, asked: date }),
      );
    }, LOOKUP_DELAY_MS);
    // A newer date (or leaving) drops the answer of the older one.
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [instrument, date]);

  return lookup;
}

export function PriceHint({ lookup, date, onUse }: { lookup: PriceLookup; date: string; onUse?: () => void }) {
  const format = useDateFormat();
  if (lookup.state === "idle") return null;
  if (lookup.state === "loading" || (lookup.asked !== undefined && lookup.asked !== date)) {
    return (
      <span className="inline-flex items-center gap-1.5">
        <Loader2 aria-hidden className="size-3.5 animate-spin" /> Fetching the price for {formatDateInput(date, format)}…
      </span>
    );
  }
  if (lookup.state !== "ok" || !lookup.p) return <span>Couldn't find a price for that day. Enter it yourself.</span>;
  const p = lookup.p;
  const nav = p.source === "AMFI";
  const head = p.date === date ? `${nav ? "NAV" : "Close"} on ` : `Market closed; ${nav ? "NAV" : "close"} on `;
  return (
    <span>
      {head}
      {formatDateInput(p.date, format)}: <b className="num text-ink">{fmtNum(p.price, 2)}</b> ({p.source})
      {onUse && (
        <>
          {" · "}
          <Button variant="link" size="sm" onClick={onUse}>
            Use this price
          </Button>
        </>
      )}
    </span>
  );
}
