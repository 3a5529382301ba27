// The engines on a generated large ledger (300 holdings, 30,000 transactions,
// 72,480 history rows, 200 deposits). Run with: npx vitest bench --run src/engines/largeLedger.bench.ts
import { bench, describe } from "vitest";
import { loadCashSources, loadLedgerSnapshot } from "@/data/portfolio";
import { readHistory } from "@/data/historyRebuild";
import { loadPropertyParts } from "@/data/property";
import { generateLargeLedger } from "@/test/portfolioBench";
import { installFakeShell, openLedger, sqlHandlers } from "@/test/fakeShell";
import { cashLedger, yearMonths } from "./cashLedger";
import { addMonths } from "./dates";
import { growthTracks, monthRows, withLiabilities, yearRows, type Track } from "./growth";
import { buildPortfolio } from "./portfolio";
import { xirr } from "./xirr";

const TODAY = "2025-12-10";
const db = openLedger();
generateLargeLedger(db);
// 150 deposits more, 200 in all: cumulative and payout, renewed and not, quarterly and monthly.
const deposit = db.prepare("INSERT INTO assets(id, member_id, type, name, institution, data, nominee) VALUES (?,?,?,?,?,?,?)");
for (let d = 1; d <= 150; d++) {
  const start = addMonths("2012-03-05", d);
  const history = d % 2 ? [{ principal: 200000, rate: 7.5, start: addMonths(start, -24), maturity: start, maturity_value: 232000, renewed_on: start }] : [];
  const data = { principal: 150000 + d * 500, rate: 6.5 + (d % 5) * 0.25, start, maturity: addMonths(start, 36 + (d % 90)), compounding: d % 3 ? "quarterly" : "monthly", payout: d % 4 ? "cumulative" : "payout", payout_freq: "monthly", history };
  deposit.run(400 + d, (d % 4) + 1, "fd", `Deposit ${d}`, d % 2 ? "HDFC Bank" : "Canara Bank", JSON.stringify(data), "Nominee");
}
installFakeShell(sqlHandlers(db));
const [snapshot, history, properties, sources] = await Promise.all([loadLedgerSnapshot(), readHistory(), loadPropertyParts(), loadCashSources(null)]);

// A copy of the read stands for a fresh read of the same ledger: nothing built from the last one is reused for it.
const fresh = () => ({ ...snapshot });
const split = (all: Track[]) => ({ owned: all.filter((t) => !t.liability), owed: all.filter((t) => t.liability) });
const tables = (all: Track[]) => {
  const { owned, owed } = split(all);
  withLiabilities(yearRows(owned, "fy", TODAY), owed);
  monthRows(owned, owed, 12, TODAY);
};
// New income rows each time: the year is worked out, not handed back from the last time.
const cashYear = (all: Track[], incomes = [...sources.incomes]) =>
  cashLedger({ tracks: all, incomes, holdings: sources.holdings, months: yearMonths(2025, "fy"), asOf: TODAY, payroll: sources.payroll, sips: sources.sips });
/** What a screen of a fresh read needs first: the model, then the tracks of the same read. */
const modelAndTracks = () => {
  const read = fresh();
  buildPortfolio(read, null, TODAY);
  return growthTracks(read, history, null, TODAY, properties);
};

const warm = growthTracks(snapshot, history, null, TODAY, properties);
tables(warm);
cashYear(warm, sources.incomes);
const family = buildPortfolio(snapshot, null, TODAY);
const familyFlows = family.positions.flatMap((p) => p.flows).concat([{ date: TODAY, amount: family.totals.marketValue }]);

describe("large ledger, fresh read", () => {
  bench("portfolio model of the family", () => {
    buildPortfolio(fresh(), null, TODAY);
  });
  bench("model and growth tracks", () => {
    modelAndTracks();
  });
  bench("model, tracks, 15 year rows and 12 month rows", () => {
    tables(modelAndTracks());
  });
  bench("model, tracks and a cash-flow year", () => {
    cashYear(modelAndTracks());
  });
  bench("XIRR of every transaction", () => {
    xirr(familyFlows);
  });
});

describe("large ledger, the same read again", () => {
  bench("model and growth tracks", () => {
    buildPortfolio(snapshot, null, TODAY);
    growthTracks(snapshot, history, null, TODAY, properties);
  });
  bench("year rows and month rows on built tracks", () => {
    tables(warm);
  });
  bench("cash-flow year worked out on built tracks", () => {
    cashYear(warm);
  });
  bench("cash-flow year asked again", () => {
    cashYear(warm, sources.incomes);
  });
});
