/**
 * Every figure of the Overview that comes from the growth tracks and this year's cash flow, as
 * one plain object: worked out in slices from the live tracks (none of it in a card's render),
 * and kept in the ledger, so a start draws the Overview before the tracks are built again.
 */
import type { GrowthTracksResult } from "@/data/portfolio";
import { yearRows, type Basis, type SeriesPoint, type YearRow } from "@/engines/growth";
import type { PortfolioModel } from "@/engines/portfolio";
import type { Steps } from "@/engines/slices";
import { seriesOf } from "@/ui/charts/scales";
import type { MonthFigures } from "@/pages/shared/ThisMonthCard";
import type { ModelFigures } from "./modelFigures";
import { CLASS_CARDS, classCards, returnsByClass, type ClassCard, type ClassCardDef, type ClassReturn } from "./classCards";

/** A class card without its definition, which is the page's own and not kept: named by its key. */
export type KeptClassCard = Omit<ClassCard, "def"> & { key: ClassCardDef["key"] };

/** How many years the wealth chart shows first; other ranges are worked out when picked. */
export const FIRST_WEALTH_YEARS = 3;
/** The years of the growth-by-year chart. */
export const GROWTH_YEARS = 6;

export interface TrackFigures {
  cards: KeptClassCard[];
  /** The classes left out of growth in Settings. */
  excluded: string[];
  /** The wealth chart's points over its first range, every asset counted. */
  wealth: SeriesPoint[];
  growthYears: YearRow[];
  returns: ClassReturn[];
}

export interface OverviewFigures extends TrackFigures {
  month: MonthFigures | null;
  /** The figures of the valued portfolio: the rest of the screen. */
  model: ModelFigures;
}

/** The tracks that count as wealth, without the classes left out of growth when `leaveOut`. */
export function wealthTracks<T extends { liability?: boolean; bucket: string }>(tracks: readonly T[], excluded: readonly string[], leaveOut: boolean): T[] {
  const assets = tracks.filter((t) => !t.liability);
  return leaveOut && excluded.length ? assets.filter((t) => !excluded.includes(t.bucket)) : assets;
}

/** The figures of `model` and its tracks on `asOf`, a part a slice. */
export function* trackFiguresSteps(model: PortfolioModel, t: GrowthTracksResult, asOf: string, basis: Basis): Steps<TrackFigures> {
  const excluded = [...t.excluded];
  const cards = classCards(model, t.tracks, excluded, asOf, basis).map(({ def, ...c }) => ({ ...c, key: def.key }));
  yield;
  const wealth = seriesOf(wealthTracks(t.tracks, excluded, false), asOf, FIRST_WEALTH_YEARS);
  yield;
  const growthYears = yearRows(wealthTracks(t.tracks, excluded, true), basis, asOf, GROWTH_YEARS);
  yield;
  const returns = returnsByClass(t.tracks, excluded, asOf);
  return { cards, excluded, wealth, growthYears, returns };
}

/** The part of kept figures drawn from the tracks. */
export function trackPartOf({ cards, excluded, wealth, growthYears, returns }: OverviewFigures): TrackFigures {
  return { cards, excluded, wealth, growthYears, returns };
}

/** The cards as the page draws them; a key this page no longer knows is left out. */
export function cardsOf(kept: readonly KeptClassCard[]): ClassCard[] {
  const out: ClassCard[] = [];
  for (const { key, ...c } of kept) {
    const def = CLASS_CARDS.find((d) => d.key === key);
    if (def) out.push({ ...c, def });
  }
  return out;
}
