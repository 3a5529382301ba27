/**
 * Ledger snapshots built in memory for engine tests: an empty ledger with
 * two members, and small builders for the rows the tests add.
 */
import type { AssetRow, InstrumentRow, LedgerSnapshot, TxnRow } from "@/engines/portfolio";

export function emptySnapshot(over: Partial<LedgerSnapshot> = {}): LedgerSnapshot {
  return {
    members: [
      { id: 1, name: "Ravi", residency: "resident" },
      { id: 2, name: "Meera", residency: "resident" },
    ],
    instruments: [],
    txns: [],
    prices: [],
    fx: [],
    fxHistory: {},
    assets: [],
    documents: [],
    folios: [],
    notes: [],
    settings: {},
    snapshots: [],
    lastImport: null,
    ...over,
  };
}

export const instrument = (id: number, over: Partial<InstrumentRow> = {}): InstrumentRow => ({
  id,
  kind: "stock",
  name: `Share ${id}`,
  isin: null,
  symbol: `S${id}.NS`,
  currency: "INR",
  category: null,
  ...over,
});

let nextTxn = 1;
/** A transaction in rupees (stored in paise). */
export const txn = (instrumentId: number, memberId: number, date: string, units: number, rupees: number, over: Partial<TxnRow> = {}): TxnRow => ({
  id: nextTxn++,
  instrument_id: instrumentId,
  member_id: memberId,
  folio: null,
  date,
  type: units > 0 ? "buy" : units < 0 ? "sell" : "dividend",
  units,
  price: units ? Math.abs(rupees / units) : null,
  amount_minor: Math.round(rupees * 100),
  ...over,
});

export const asset = (id: number, type: string, data: Record<string, unknown>, over: Partial<AssetRow> = {}): AssetRow => ({
  id,
  member_id: 1,
  type,
  name: `${type} ${id}`,
  institution: null,
  currency: "INR",
  data: JSON.stringify(data),
  nominee: "Meera",
  is_closed: 0,
  ...over,
});
