/** Small positions for the investments tests: only what a case sets differs from a plain open rupee share. */
import type { Position } from "@/engines/portfolio";

type InstrumentPatch = Partial<Position["instrument"]> & Record<string, unknown>;

export function position(patch: Partial<Omit<Position, "instrument">> & { instrument?: InstrumentPatch } = {}): Position {
  const { instrument, ...rest } = patch;
  const inst = { id: 1, kind: "stock", name: "Test Share", isin: null, symbol: null, currency: "INR", category: null, ...instrument };
  return {
    key: `${inst.id}:${rest.memberId ?? 1}`,
    instrument: inst,
    memberId: 1,
    folio: null,
    units: 10,
    invested: 1000,
    value: 1200,
    dayChange: 0,
    price: 120,
    priceDate: "2026-12-15",
    priceSource: "Yahoo",
    stale: false,
    noPrice: false,
    noFx: false,
    shortUnits: 0,
    xirr: null,
    flows: [],
    bucket: inst.kind === "mf" ? "mf_equity" : "stocks",
    closed: false,
    realized: 0,
    dividends: 0,
    proceeds: 0,
    ...rest,
  };
}
