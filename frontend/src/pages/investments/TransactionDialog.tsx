import type { TransactionRow } from "@/data/records";
export function TransactionDialog(_: {
  instrumentId: number; memberId: number; currency: string; kind: string; lastPrice: number | null; title?: string; allowSip?: boolean;
  edit?: TransactionRow; onClose: () => void; onSaved: (what: "txn" | "sip") => void | Promise<void>;
}) {
  return null;
}
