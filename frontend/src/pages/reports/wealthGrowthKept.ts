/** Where the Wealth growth screen's figures are kept in the ledger, and their read ahead of the screen. */
import { todayIso } from "@/engines/dates";
import { readBasis, readMember, type Basis } from "@/state/AppContext";
import { readKeptAhead } from "@/pages/cashflow/useKeptFigures";

export const WEALTH_GROWTH_KEPT = "wealth-growth";

/** What the figures depend on beside the ledger: the day, the member view and the basis. */
export const wealthGrowthView = (memberId: number | null, basis: Basis, today: string) => `${today}|${memberId ?? "family"}|${basis}`;

/** Asks for the figures kept for the view the screen opens on, ahead of it. */
export function readWealthGrowthAhead(): void {
  readKeptAhead(WEALTH_GROWTH_KEPT, wealthGrowthView(readMember(), readBasis(), todayIso()));
}
