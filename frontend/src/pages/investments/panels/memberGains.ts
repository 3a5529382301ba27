/**
 * The capital gains a holding's page needs: every holding of its member (the
 * tax of selling today depends on what else that member realised this year),
 * and no other member's, so opening one holding works through a fifth of a
 * large family's transactions.
 */
import { queryOptions, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { CapitalGainsData } from "@/data/capitalGains";
import { listIncome } from "@/data/records";
import { familyGains, memberSlab, yearlyIncomeByMember } from "@/engines/capitalGains";
import { todayIso } from "@/engines/dates";
import { historyRate } from "@/engines/historyRebuild";
import { parseIncome } from "@/engines/income";
import { buildPortfolio, buildPortfolioInSlices, type LedgerSnapshot, type PortfolioModel } from "@/engines/portfolio";
import type { IncomeRow } from "@/data/records";
import { LEDGER_TABLES, sharedLedger } from "@/state/portfolioQueries";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";

const TABLES = [...LEDGER_TABLES, "income"];

/**
 * The member's gains as the family's gains have them, valued by the family's
 * model; rates from the ledger's own exchange-rate history.
 */
export function memberGains(
  snapshot: LedgerSnapshot,
  incomeRows: ReadonlyArray<IncomeRow>,
  memberId: number,
  asOf: string,
  model: PortfolioModel = buildPortfolio(snapshot, null, asOf),
): CapitalGainsData {
  const rate = historyRate(snapshot, snapshot.fxHistory);
  const byKey = new Map(model.positions.map((p) => [p.key, p]));
  const txns = snapshot.txns.filter((t) => t.member_id === memberId);
  const positions = familyGains(snapshot.instruments, txns, (key) => byKey.get(key), rate, asOf);
  const slabs: CapitalGainsData["slabs"] = {};
  const member = snapshot.members.find((m) => m.id === memberId);
  if (member) {
    const income = yearlyIncomeByMember(incomeRows.map(parseIncome), asOf);
    slabs[memberId] = memberSlab(member as { tax_slab?: number | null }, income.get(memberId) ?? 0);
  }
  return { positions, members: snapshot.members, slabs, asOf };
}

export function memberGainsQuery(client: QueryClient, memberId: number) {
  return queryOptions({
    queryKey: ["portfolio", "capgains", "member", memberId],
    meta: { tables: TABLES },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async () => {
      const [snapshot, income] = await Promise.all([sharedLedger(client), listIncome()]);
      const asOf = todayIso();
      // The family's model, shared with the page's own build of it and given back to the window between holdings.
      const model = await buildPortfolioInSlices(snapshot, null, asOf);
      return memberGains(snapshot, income, memberId, asOf, model);
    },
  });
}

export function useMemberGains(memberId: number) {
  const client = useQueryClient();
  return useQuery(memberGainsQuery(client, memberId));
}
