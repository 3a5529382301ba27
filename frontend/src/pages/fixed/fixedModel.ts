/** What the fixed-income page shows, worked out from the portfolio model as of a day. */
import type { LoadedPortfolio } from "@/data/portfolio";
import { ASSET_TYPE_BY_KEY, ASSET_TYPES } from "@/engines/catalog";
import { maturityCalendar } from "@/engines/deposits";
import { fxNow } from "@/engines/historyRebuild";
import { settingRates } from "@/engines/portfolio";
import { runSteps } from "@/engines/slices";
import { earnedOf, fixedRow, type FixedRow } from "./fixedRow";
import { FIXED_BLOCKS } from "./fixedTypes";

/** The category's types in the catalog's order. */
export const FIXED_TYPES = ASSET_TYPES.filter((t) => t.category === "fixed" && FIXED_BLOCKS[t.type]).map((t) => t.type);

export function fixedModel(loaded: LoadedPortfolio, today: string) {
  return runSteps(fixedModelSteps(loaded, today));
}

/** The same, a holding at a time: a family's many deposits each work out their terms. */
export function* fixedModelSteps(loaded: LoadedPortfolio, today: string) {
  const { raw, p } = loaded;
  const rates = settingRates(raw.settings);
  const fx = fxNow(raw.fx);
  const rows: FixedRow[] = [];
  for (const h of [...p.manual, ...p.closedManual]) {
    if (ASSET_TYPE_BY_KEY[h.asset.type]?.category !== "fixed" || !FIXED_BLOCKS[h.asset.type]) continue;
    rows.push(fixedRow(h, today, rates, fx));
    yield;
  }
  const open = rows.filter((r) => !r.closed);
  const value = open.reduce((s, r) => s + r.value, 0);
  const invested = open.reduce((s, r) => s + r.invested, 0);
  const byType = new Map<string, number>();
  for (const r of open) byType.set(r.type, (byType.get(r.type) ?? 0) + r.value);
  const types = [...new Set(rows.map((r) => r.type))].sort((a, b) => (byType.get(b) ?? 0) - (byType.get(a) ?? 0));
  const deposits = open.filter((r) => r.kind === "deposit" && r.due);
  const next = deposits.filter((r) => r.due! >= today).sort((a, b) => (a.due! < b.due! ? -1 : a.due! > b.due! ? 1 : 0))[0] ?? null;
  const ladder = deposits.length ? maturityCalendar(deposits.map((r) => ({ maturity: r.due, amount: r.atMaturity ?? r.value })), today) : null;
  return {
    rows,
    open,
    value,
    invested,
    ...earnedOf(open),
    types,
    alloc: types.filter((t) => (byType.get(t) ?? 0) > 0).map((t) => ({ key: t, label: FIXED_BLOCKS[t].short, value: byType.get(t) ?? 0 })),
    next,
    ladder,
    fxMissing: [...new Set(open.map((r) => r.fxMissing).filter((c): c is string => !!c))],
  };
}
