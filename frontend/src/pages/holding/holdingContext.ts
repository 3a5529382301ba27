/**
 * What every holding page is handed by the dispatcher: the holding as the
 * portfolio model has it, and the family-wide values pages need beside it.
 */
import type { LoadedPortfolio } from "@/data/portfolio";
import type { ValueContext } from "@/engines/catalog";
import { fxAt } from "@/engines/historyRebuild";
import { settingRates, type ManualRow } from "@/engines/portfolio";

export interface HoldingPageProps {
  holding: ManualRow;
  /** Expected yearly rates (fractions) that the settings set, by scheme. */
  rates: ValueContext["rates"];
  /** The `rate_nps` setting as a fraction, or null. */
  npsRate: number | null;
  /** Rupees per unit of a currency on a date; NaN without a rate. */
  fx: (currency: string, date: string) => number;
  goldPerGram: number | null;
  /** Every manual holding's name by id. */
  names: ReadonlyMap<number, string>;
}

export function holdingPageProps(loaded: LoadedPortfolio, holding: ManualRow): HoldingPageProps {
  const { raw, p } = loaded;
  const rates = settingRates(raw.settings);
  return {
    holding,
    rates,
    npsRate: rates.nps ?? null,
    fx: fxAt(raw.fx, raw.fxHistory),
    goldPerGram: p.goldPerGram,
    names: new Map(raw.assets.map((a) => [a.id, a.name])),
  };
}

/** The open or closed manual holding with that id. */
export function findHolding(loaded: LoadedPortfolio, id: number): ManualRow | null {
  const { p } = loaded;
  return p.manual.find((r) => r.asset.id === id) ?? p.closedManual.find((r) => r.asset.id === id) ?? null;
}
