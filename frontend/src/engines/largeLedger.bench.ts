// The engines on a generated large ledger (300 holdings, 30,000 transactions,
// 72,480 history rows). Run with: npx vitest bench --run src/engines/largeLedger.bench.ts
import { bench, describe } from "vitest";
import { loadCashSources, loadLedgerSnapshot } from "@/data/portfolio";
import { readHistory } from "@/data/historyRebuild";
import { loadPropertyParts } from "@/data/property";
import { generateLargeLedger } from "@/test/portfolioBench";
import { installFakeShell, openLedger, sqlHandlers } from "@/test/fakeShell";
import { cashLedger, yearMonths } from "./cashLedger";
import { growthTracks, monthRows, withLiabilities, yearRows } from "./growth";
import { buildPortfolio } from "./portfolio";
import { xirr } from "./xirr";

const TODAY = "2025-12-10";
const db = openLedger();
generateLargeLedger(db);
installFakeShell(sqlHandlers(db));
const [snapshot, history, properties, sources] = await Promise.all([loadLedgerSnapshot(), readHistory(), loadPropertyParts(), loadCashSources(null)]);

// A copy of the read stands for a fresh read of the same ledger: nothing built from the last one is reused for it.
const fresh = () => ({ ...snapshot });
const tracks = () => growthTracks(fresh(), history, null, TODAY, properties);
const split = (all: ReturnType<typeof tracks>) => ({ owned: all.filter((t) => !t.liability), owed: all.filter((t) => t.liability) });
const cashYear = (all: ReturnType<typeof tracks>) =>
  cashLedger({ tracks: all, incomes: sources.incomes, holdings: sources.holdings, months: yearMonths(2025, "fy"), asOf: TODAY, payroll: sources.payroll, sips: sources.sips });

const warm = tracks();
const { owned: warmOwned, owed: warmOwed } = split(warm);
yearRows(warmOwned, "fy", TODAY);
cashYear(warm);
const family = buildPortfolio(snapshot, null, TODAY);
const familyFlows = family.positions.flatMap((p) => p.flows).concat([{ date: TODAY, amount: family.totals.marketValue }]);

describe("large ledger", () => {
  bench("portfolio model of the family", () => {
    buildPortfolio(fresh(), null, TODAY);
  });
  bench("growth tracks of the family", () => {
    tracks();
  });
  bench("tracks, 15 year rows and 12 month rows", () => {
    const { owned, owed } = split(tracks());
    withLiabilities(yearRows(owned, "fy", TODAY), owed);
    monthRows(owned, owed, 12, TODAY);
  });
  bench("year rows on built tracks", () => {
    withLiabilities(yearRows(warmOwned, "fy", TODAY), warmOwed);
  });
  bench("tracks and a cash-flow year", () => {
    cashYear(tracks());
  });
  bench("cash-flow year on built tracks", () => {
    cashYear(warm);
  });
  bench("XIRR of every transaction", () => {
    xirr(familyFlows);
  });
});
