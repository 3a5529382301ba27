/**
 * The shapes of the portfolio model and of the ledger rows it is built from, apart from the
 * engines that build and read them, so those engines never import each other.
 */
import type { AssetClass } from "./catalog";
import type { Demerger, Entitlement } from "./corporateActions";
import type { FxRow, HistoryPoint } from "./historyRebuild";
import type { CashFlow } from "./xirr";

export interface Event {
  date: string;
  title: string;
  detail: string;
  amount: number | null;
  kind: "maturity" | "emi" | "premium" | "expiry";
  to: string;
}

export interface Check {
  id: string;
  label: string;
  detail: string;
  done: boolean;
  to: string;
}

export interface NetWorthChange {
  delta: number;
  since: string;
  days: number;
}

// ------------------------------------------------------------------ rows

export interface MemberRow {
  id: number;
  name: string;
  dob?: string | null;
  residency?: string | null;
  [column: string]: unknown;
}

export interface InstrumentRow {
  id: number;
  kind: string;
  name: string;
  isin: string | null;
  symbol: string | null;
  currency: string;
  category: string | null;
  mf_category?: string | null;
  [column: string]: unknown;
}

export interface TxnRow {
  id: number;
  instrument_id: number;
  member_id: number;
  folio: string | null;
  date: string;
  type: string;
  units: number | null;
  price: number | null;
  amount_minor: number;
  acquired?: string | null;
}

export interface PriceRow {
  instrument_id: number;
  date: string;
  close: number;
  prev_close: number | null;
  source: string | null;
  fetched_at?: string | null;
}

export interface AssetRow {
  id: number;
  member_id: number | null;
  type: string;
  name: string;
  institution: string | null;
  currency: string | null;
  data: unknown;
  nominee: string | null;
  maturity_date?: string | null;
  is_closed: number | boolean;
  [column: string]: unknown;
}

export interface DocumentRow {
  id: number;
  member_id: number | null;
  title: string;
  expiry_date: string | null;
  [column: string]: unknown;
}

export interface FolioRow {
  folio: string;
  isin: string;
  member_id: number | null;
  nominees: string | null;
}

export interface NoteRow {
  id: number;
  kind: string;
  body: string;
  [column: string]: unknown;
}

export interface SnapshotRow {
  date: string;
  member_id: number;
  assets: number;
  liabilities: number;
  invested: number;
}

export interface LedgerSnapshot {
  members: MemberRow[];
  instruments: InstrumentRow[];
  txns: TxnRow[];
  prices: PriceRow[];
  fx: FxRow[];
  fxHistory: Record<string, HistoryPoint[]>;
  assets: AssetRow[];
  documents: DocumentRow[];
  folios: FolioRow[];
  notes: NoteRow[];
  settings: Record<string, string>;
  snapshots: SnapshotRow[];
  lastImport: string | null;
}

// ------------------------------------------------------------------ model

export interface Position {
  key: string;
  instrument: InstrumentRow;
  memberId: number;
  folio: string | null;
  units: number;
  invested: number;
  value: number;
  dayChange: number;
  price: number | null;
  priceDate: string | null;
  priceSource: string | null;
  stale: boolean;
  noPrice: boolean;
  noFx: boolean;
  shortUnits: number;
  xirr: number | null;
  flows: CashFlow[];
  bucket: AssetClass;
  closed: boolean;
  realized: number;
  dividends: number;
  proceeds: number;
}

export interface ManualRow {
  asset: AssetRow;
  data: Record<string, unknown>;
  typeLabel: string;
  value: number;
  invested: number;
  liability: boolean;
  estimated: boolean;
  bucket: AssetClass;
  maturity: string | null;
  xirr: number | null;
}

export interface DemergerPrompt {
  position: Position;
  demerger: Demerger;
  entitlement: Entitlement;
}

export interface PortfolioTotals {
  assets: number;
  liabilities: number;
  netWorth: number;
  invested: number;
  marketValue: number;
  marketInvested: number;
  dayChange: number;
  xirr: number | null;
  lifeCover: number;
  lifePolicies: number;
  healthCover: number;
}

export interface PortfolioModel {
  asOf: string;
  memberId: number | null;
  positions: Position[];
  manual: ManualRow[];
  closedManual: ManualRow[];
  totals: PortfolioTotals;
  allocation: Array<{ key: AssetClass; label: string; value: number; pct: number }>;
  byMember: Array<{ member: MemberRow; net: number; pct: number }>;
  events: Event[];
  checks: Check[];
  completeness: number;
  change: NetWorthChange | null;
  goldPerGram: number | null;
  pricesUpdatedAt: string | null;
  refreshIssues: { holdings: number; sources: number } | null;
  lastPriceDate: string | null;
  dayByBucket: Partial<Record<AssetClass, number>>;
  staleCount: number;
  /** Currencies some holding needs and no rate is known for. */
  missingFx: string[];
  /** Open share and ETF positions with no price, or one more than a week old. */
  deadPrices: Position[];
  demergers: DemergerPrompt[];
}
