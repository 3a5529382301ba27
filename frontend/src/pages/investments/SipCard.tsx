import type { TransactionRow } from "@/data/records";
import type { Position } from "@/engines/portfolio";
export function SipCard(_: { position: Position; transactions: TransactionRow[]; onChanged: () => void | Promise<void> }) {
  return null;
}
