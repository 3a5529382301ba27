/** The live counts beside the sidebar's entries, for the current view. */
import { categoryOf, type ScreenCategory } from "@/engines/catalog";
import type { PortfolioModel } from "@/engines/portfolio";

export type NavCounts = { investments: number } & Record<ScreenCategory, number>;

export function navCounts(p: Pick<PortfolioModel, "positions" | "manual">): NavCounts {
  const counts: NavCounts = { investments: 0, fixed: 0, property: 0, insurance: 0, loan: 0 };
  for (const pos of p.positions) if (!pos.closed) counts.investments += 1;
  for (const m of p.manual) counts[categoryOf(m.asset.type)] += 1;
  return counts;
}
