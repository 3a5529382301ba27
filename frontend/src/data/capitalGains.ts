/**
 * The capital-gains data of the whole family, read once and shared by the
 * holding page and the tax planner: gains of every holding, the members and
 * the slab rate of each.
 */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";
import { sharedHistory, sharedLedger, TRACK_TABLES } from "@/state/portfolioQueries";
import type { HistoryPoint } from "@/engines/historyRebuild";
import type { LedgerSnapshot } from "@/engines/portfolio";
import { todayIso } from "@/engines/dates";
import { familyGains, memberSlab, yearlyIncomeByMember, type MemberSlab, type PositionGains } from "@/engines/capitalGains";
import { historyRate } from "@/engines/historyRebuild";
import { parseIncome } from "@/engines/income";
import { buildPortfolio, type InstrumentRow, type MemberRow } from "@/engines/portfolio";
import { readHistory } from "./historyRebuild";
import { loadLedgerSnapshot } from "./portfolio";
import { listIncome } from "./records";

export {
  memberSlab,
  memberYearGains,
  positionGains,
  taxIfSoldToday,
  type MemberSlab,
  type MemberYearRow,
  type PositionGains,
  type RateLookup,
} from "@/engines/capitalGains";

export type InstrumentGains = PositionGains<InstrumentRow & { fmv_2018?: number | null }>;

export interface CapitalGainsData {
  positions: InstrumentGains[];
  members: MemberRow[];
  /** Member id → the slab rate of that member's slab-rate gains. */
  slabs: Record<number, MemberSlab>;
  asOf: string;
}

export const CAPITAL_GAINS_KEY = ["portfolio", "capgains"] as const;

/**
 * How long the family's gains stay in memory once no screen shows them: a
 * return to the tax planner soon after finds them ready, and the tens of
 * megabytes they take are not kept for a tab left behind for good.
 */
export const CAPITAL_GAINS_KEPT_MS = 3 * 60_000;

/** The family's gains; the ledger and history are read here unless the caller has them. */
export async function loadCapitalGains(
  asOf: string = todayIso(),
  shared?: { ledger: Promise<LedgerSnapshot>; history: Promise<Record<string, HistoryPoint[]>> },
): Promise<CapitalGainsData> {
  const [snapshot, history, incomeRows] = await Promise.all([shared?.ledger ?? loadLedgerSnapshot(), shared?.history ?? readHistory(), listIncome()]);
  const rate = historyRate(snapshot, history);
  const model = buildPortfolio(snapshot, null, asOf);
  const byKey = new Map(model.positions.map((p) => [p.key, p]));
  const positions = familyGains(snapshot.instruments, snapshot.txns, (key) => byKey.get(key), rate, asOf);
  const income = yearlyIncomeByMember(incomeRows.map(parseIncome), asOf);
  const slabs: Record<number, MemberSlab> = {};
  for (const m of snapshot.members) slabs[m.id] = memberSlab(m as { tax_slab?: number | null }, income.get(m.id) ?? 0);
  return { positions, members: snapshot.members, slabs, asOf };
}

export function useCapitalGains() {
  const client = useQueryClient();
  return useQuery({
    queryKey: CAPITAL_GAINS_KEY,
    meta: { tables: TRACK_TABLES },
    ...KEPT_UNTIL_WRITTEN,
    gcTime: CAPITAL_GAINS_KEPT_MS,
    queryFn: () => loadCapitalGains(undefined, { ledger: sharedLedger(client), history: sharedHistory(client).then((p) => p.history) }),
  });
}
