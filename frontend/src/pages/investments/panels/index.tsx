/**
 * The holding page's panels: its growth chart with the paths not taken,
 * its capital gains, its dividends and the notices that need a decision.
 * The holding page lays them out; what each shows lives here.
 */
import type { TransactionRow } from "@/data/records";
import type { Position } from "@/engines/portfolio";

/** What every panel of one holding is given. */
export interface HoldingPanelProps {
  /** The holding, from the whole family's portfolio. */
  position: Position;
  /** The holding's `transactions` rows, newest first. */
  transactions: TransactionRow[];
  /** The holder's name ("" when the member is gone). */
  memberName: string;
  /** Money in the instrument's currency: `inr` for rupees, else `fmtForeign`. */
  money: (amount: number) => string;
  /** Call after any write: refetches the transactions and marks every cached query stale. */
  onChanged: () => void | Promise<void>;
}

/** "How it has grown": the growth chart with its comparison paths. */
export function HoldingGrowthCard(_: HoldingPanelProps) {
  return null;
}

/** The stacked notices under a share's or ETF's header; `onSetPrice` opens the page's set-price dialog. */
export function HoldingNotices(_: HoldingPanelProps & { onSetPrice: () => void }) {
  return null;
}

/** Capital gains of the holding; `wide` when it stands alone at full width. */
export function HoldingGainsCard(_: HoldingPanelProps & { wide: boolean }) {
  return null;
}

/** Dividends of a share or ETF. */
export function HoldingDividendsCard(_: HoldingPanelProps) {
  return null;
}
