/** Where the Wealth growth screen's figures are kept in the ledger, and their read ahead of the screen. */
import type { QueryClient } from "@tanstack/react-query";
import { todayIso } from "@/engines/dates";
import { membersQuery, readBasis, readMember, type Basis } from "@/state/AppContext";
import { readKeptAhead } from "@/pages/shared/useKeptFigures";

export const WEALTH_GROWTH_KEPT = "wealth-growth";

/** What the figures depend on beside the ledger: the day, the member view and the basis. */
export const wealthGrowthView = (memberId: number | null, basis: Basis, today: string) => `${today}|${memberId ?? "family"}|${basis}`;

/** Asks for the figures kept for the view the screen opens on, and the members it names, ahead of it. */
export function readWealthGrowthAhead(client: QueryClient): Promise<boolean> {
  const found = readKeptAhead(WEALTH_GROWTH_KEPT, wealthGrowthView(readMember(), readBasis(), todayIso()));
  void client.prefetchQuery(membersQuery);
  return found;
}
