/** Small builders of property-ledger rows for engine tests. */
import type { PropertyEntry, PropertyValueRow } from "@/engines/property";

let nextId = 1;

export function entry(kind: string, date: string, amount: number, more: Partial<PropertyEntry> = {}): PropertyEntry {
  return { id: nextId++, asset_id: 1, date, kind, amount, frequency: null, end_date: null, note: null, data: { changes: [], overrides: {} }, ...more };
}

export const valuation = (date: string, value: number): PropertyValueRow => ({ asset_id: 1, date, value, source: null });
