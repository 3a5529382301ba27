/** Where the Cash flow screen's figures are kept in the ledger, and their read ahead of the screen. */
import { fyOf, todayIso } from "@/engines/dates";
import { readBasis, readMember, type Basis } from "@/state/AppContext";
import { readKeptAhead } from "./useKeptFigures";

export const CASH_FLOW_KEPT = "cash-flow";

/** The year a person lands on. */
export const currentYear = (basis: Basis, today: string = todayIso()) => (basis === "fy" ? fyOf(today) : Number(today.slice(0, 4)));

/** What a year's figures depend on beside the ledger: the day, the member view, the basis and the year. */
export const cashFlowView = (memberId: number | null, year: number, basis: Basis, today: string) => `${today}|${memberId ?? "family"}|${basis}|${year}`;

/** Asks for the figures kept for the view the screen opens on, ahead of it. */
export function readCashFlowAhead(): void {
  const basis = readBasis();
  const today = todayIso();
  readKeptAhead(CASH_FLOW_KEPT, cashFlowView(readMember(), currentYear(basis, today), basis, today));
}
