/** The holding page's own reads: its transactions and its instrument row. */
import { useQuery } from "@tanstack/react-query";
import { instrumentById } from "@/data/instruments";
import { holdingTransactions } from "@/data/records";

export const txnsKey = (instrumentId: number, memberId: number) => ["portfolio", "txns", instrumentId, memberId] as const;

export function useHoldingTransactions(instrumentId: number, memberId: number) {
  return useQuery({ queryKey: txnsKey(instrumentId, memberId), queryFn: () => holdingTransactions(instrumentId, memberId) });
}

export function useInstrument(id: number) {
  return useQuery({ queryKey: ["instrument", id], queryFn: () => instrumentById(id) });
}
