/** The holding page's own reads: its transactions and its instrument row. */
import { useQuery } from "@tanstack/react-query";
import { instrumentById } from "@/data/instruments";
import { holdingTransactions } from "@/data/records";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";

export const txnsKey = (instrumentId: number, memberId: number) => ["portfolio", "txns", instrumentId, memberId] as const;

/** Kept until a write touches the transactions, so a revisit draws the page once, from memory. */
export function useHoldingTransactions(instrumentId: number, memberId: number) {
  return useQuery({
    queryKey: txnsKey(instrumentId, memberId),
    meta: { tables: ["transactions"] },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: () => holdingTransactions(instrumentId, memberId),
  });
}

export function useInstrument(id: number) {
  return useQuery({ queryKey: ["instrument", id], queryFn: () => instrumentById(id) });
}
