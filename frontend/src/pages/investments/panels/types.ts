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
