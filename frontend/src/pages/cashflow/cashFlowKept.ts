/** Where the Cash flow screen's figures are kept in the ledger, and their read ahead of the screen. */
import type { QueryClient } from "@tanstack/react-query";
import { fyOf, todayIso } from "@/engines/dates";
import { membersQuery, readBasis, readMember, type Basis } from "@/state/AppContext";
import { cashSourcesQuery } from "@/state/portfolioQueries";
import { readKeptAhead } from "@/pages/shared/useKeptFigures";

export const CASH_FLOW_KEPT = "cash-flow";

/** The year a person lands on. */
export const currentYear = (basis: Basis, today: string = todayIso()) => (basis === "fy" ? fyOf(today) : Number(today.slice(0, 4)));

/** What a year's figures depend on beside the ledger: the day, the member view, the basis and the year. */
export const cashFlowView = (memberId: number | null, year: number, basis: Basis, today: string) => `${today}|${memberId ?? "family"}|${basis}|${year}`;

/** Asks for the figures kept for the view the screen opens on, the members it names and its income sources, ahead of it. */
export function readCashFlowAhead(client: QueryClient): Promise<boolean> {
  const basis = readBasis();
  const today = todayIso();
  const memberId = readMember();
  const found = readKeptAhead(CASH_FLOW_KEPT, cashFlowView(memberId, currentYear(basis, today), basis, today));
  void client.prefetchQuery(membersQuery);
  void client.prefetchQuery(cashSourcesQuery(memberId));
  return found;
}
