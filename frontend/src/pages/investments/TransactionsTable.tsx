import type { TransactionRow } from "@/data/records";
export function TransactionsTable(_: { transactions: TransactionRow[]; money: (n: number) => string; onEdit: (r: TransactionRow) => void; onDelete: (r: TransactionRow) => void }) {
  return null;
}
