/**
 * The capital gains a holding's page needs: the holding's own, lot by lot,
 * and what its member realised elsewhere this financial year (the tax of
 * selling today depends on it). A holding of a member with no sale this year
 * works through its own transactions alone, not the member's whole history.
 */
import { queryOptions, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { CapitalGainsData, InstrumentGains } from "@/data/capitalGains";
import { listIncome } from "@/data/records";
import { familyGains, memberSlab, yearlyIncomeByMember } from "@/engines/capitalGains";
import { fyOf, todayIso } from "@/engines/dates";
import { historyRate } from "@/engines/historyRebuild";
import { parseIncome } from "@/engines/income";
import type { LedgerSnapshot, Position } from "@/engines/portfolio";
import { runInSlices, runSteps, type Steps } from "@/engines/slices";
import type { IncomeRow } from "@/data/records";
import { LEDGER_TABLES, sharedLedger } from "@/state/portfolioQueries";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";

const TABLES = [...LEDGER_TABLES, "income"];
const FIVE_MINUTES = 5 * 60_000;

type GainsPosition = Pick<Position, "key" | "memberId" | "units" | "value"> & { instrument: { id: number } };

/**
 * The holding's gains as the family's gains have them, valued at the
 * position's units and value today, beside the gains of every other holding of
 * its member that has a transaction in the financial year of `asOf` (a sale
 * of that year is one of them); rates from the ledger's own exchange-rate history.
 */
export function holdingGains(snapshot: LedgerSnapshot, incomeRows: ReadonlyArray<IncomeRow>, position: GainsPosition, asOf: string): CapitalGainsData {
  return runSteps(holdingGainsSteps(snapshot, incomeRows, position, asOf));
}

// A holding at a time: a member who sold in many holdings this year has each worked through
// lot by lot, and the page they are built for stays drawn between them.
function* holdingGainsSteps(snapshot: LedgerSnapshot, incomeRows: ReadonlyArray<IncomeRow>, position: GainsPosition, asOf: string): Steps<CapitalGainsData> {
  const { memberId } = position;
  const own = position.instrument.id;
  const fy = fyOf(asOf);
  const rate = historyRate(snapshot, snapshot.fxHistory);
  const instruments = new Map(snapshot.instruments.map((i) => [i.id, i]));
  // Each holding of the member, in the order the family's gains list them; those with nothing this year are left out.
  const holdings = new Map<number, LedgerSnapshot["txns"][number][]>();
  const thisYear = new Set<number>([own]);
  for (const t of snapshot.txns) {
    if (t.member_id !== memberId) continue;
    let list = holdings.get(t.instrument_id);
    if (!list) holdings.set(t.instrument_id, (list = []));
    list.push(t);
    if (fyOf(t.date) === fy) thisYear.add(t.instrument_id);
  }
  const positions: InstrumentGains[] = [];
  for (const [id, txns] of holdings) {
    const instrument = instruments.get(id);
    if (!instrument || !thisYear.has(id)) continue;
    // Only the holding's own lots are valued today; the others give their sales.
    const valued = (key: string) => (key === position.key ? position : undefined);
    positions.push(...familyGains([instrument], txns, valued, rate, asOf));
    yield;
  }
  const slabs: CapitalGainsData["slabs"] = {};
  const member = snapshot.members.find((m) => m.id === memberId);
  if (member) {
    const income = yearlyIncomeByMember(incomeRows.map(parseIncome), asOf);
    slabs[memberId] = memberSlab(member as { tax_slab?: number | null }, income.get(memberId) ?? 0);
  }
  return { positions, members: snapshot.members, slabs, asOf };
}

export function holdingGainsQuery(client: QueryClient, position: GainsPosition) {
  return queryOptions({
    queryKey: ["portfolio", "capgains", "holding", position.key, position.units, position.value],
    meta: { tables: TABLES },
    ...KEPT_UNTIL_WRITTEN,
    // Each price the holding has had is an entry of its own: one not drawn for a while goes.
    gcTime: FIVE_MINUTES,
    queryFn: async () => {
      const [snapshot, income] = await Promise.all([sharedLedger(client), listIncome()]);
      return runInSlices(holdingGainsSteps(snapshot, income, position, todayIso()));
    },
  });
}

export function useHoldingGains(position: GainsPosition) {
  const client = useQueryClient();
  return useQuery(holdingGainsQuery(client, position));
}
