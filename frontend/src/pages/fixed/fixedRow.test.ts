import { buildPortfolio, type ManualRow } from "@/engines/portfolio";
import { asset, emptySnapshot } from "@/test/ledgerSnapshot";
import { fixedRow } from "./fixedRow";

const TODAY = "2025-06-30";

/** The model's row of one asset, as the page receives it. */
function held(type: string, data: Record<string, unknown>, over: Parameters<typeof asset>[3] = {}): ManualRow {
  const p = buildPortfolio(emptySnapshot({ assets: [asset(1, type, data, over)] }), null, TODAY);
  return [...p.manual, ...p.closedManual][0];
}
const rowOf = (type: string, data: Record<string, unknown>, over: Parameters<typeof asset>[3] = {}, fx: (c: string) => number = () => NaN) =>
  fixedRow(held(type, data, over), TODAY, {}, fx);

const FD = { principal: 100000, rate: 7, start: "2025-01-01", maturity: "2026-01-01", compounding: "quarterly", tds_from: "none" };

test.each<[string, string, Record<string, unknown>, Record<string, unknown>]>([
  ["an FD", "fd", FD, { kind: "deposit", rate: 7, due: "2026-01-01", termLabel: "6 mo left", start: "2025-01-01" }],
  ["a matured FD", "fd", { ...FD, start: "2024-01-01", maturity: "2025-01-01" }, { due: "2025-01-01", termLabel: "Matured", pct: 100 }],
  ["an RD", "rd", { installment: 5000, rate: 7, start: "2025-01-05", months: 12 }, { kind: "deposit", due: "2026-01-05", invested: 30000 }],
  ["a coupon bond", "bond", { face_value: 1000, units: 10, coupon: 8.05, issue_date: "2024-06-30", maturity: "2031-06-30" }, { kind: "deposit", rate: 8.05, atMaturity: 10000, due: "2031-06-30" }],
  ["an EPF balance", "epf", { balance: 500000, as_of: "2024-12-01" }, { kind: "balance", rate: 8.25, balanceOn: "2024-12-01", stale: true, due: null }],
  ["a fresh EPF balance", "epf", { balance: 500000, as_of: "2025-03-31", rate: 8.1 }, { rate: 8.1, stale: false }],
  ["a PPF from 2015", "ppf", { balance: 900000, as_of: "2025-03-31", opened: "2015-05-10" }, { kind: "balance", due: "2031-04-01", termLabel: "Year 11 of 15", rate: 7.1 }],
  ["a Sukanya account", "ssy", { balance: 100000, as_of: "2025-03-31", opened: "2020-02-01" }, { due: "2041-02-01" }],
  ["a savings balance", "savings", { balance: 25000, as_of: "2025-06-01" }, { kind: "cash", value: 25000, gain: 0, balanceOn: "2025-06-01" }],
  ["an annuity", "annuity", { purchase_price: 1000000, purchase_date: "2024-01-01", pension: 6000, frequency: "monthly", start: "2024-02-01", end: "2034-01-01" }, { kind: "annuity", next: { date: "2025-07-01", amount: 6000, label: "Pension" }, atMaturity: 6000 * 17 }],
  ["an APY account", "apy", { contribution: 210, frequency: "monthly", start: "2025-01-10", pension: 5000, pension_from: "2050-01-10" }, { kind: "apy", gain: 0, next: { date: "2025-07-10", amount: 210, label: "Contribution" } }],
])("%s", (_, type, data, expected) => {
  expect(rowOf(type, data)).toMatchObject(expected);
});

test("an FD's figures come from its summary and its maturity after TDS", () => {
  const r = rowOf("fd", FD);
  expect(r.invested).toBe(100000);
  expect(r.atMaturity).toBeCloseTo(107185.9, 0);
  expect(r.value).toBeGreaterThan(103000);
  expect(r.groups).toEqual({ institution: "—", year: "Matures 2026" });
});

test("a redeemed FD shows what it paid and a full term", () => {
  const r = rowOf("fd", { ...FD, closed: { date: "2025-05-01", amount: 102000 } }, { is_closed: 1 });
  expect(r).toMatchObject({ closed: true, value: 102000, atMaturity: 102000, pct: 100, termLabel: "Closed", due: "2025-05-01" });
});

test("a USD deposit without a rate is flagged, not silently worth nothing", () => {
  const r = rowOf("fd", FD, { currency: "USD" });
  expect(r.fxMissing).toBe("USD");
  expect(r.value).toBe(0);
  const priced = rowOf("fd", FD, { currency: "USD" }, (c) => (c === "USD" ? 85 : NaN));
  expect(priced.fxMissing).toBeNull();
  expect(priced.invested).toBe(8_500_000);
});

test("an NPS account with a statement split matches the word statement", () => {
  const r = rowOf("nps", { balance: 100, as_of: "2025-03-31", pran: "110011", schemes: [{ assetClass: "E", value: 100 }] });
  expect(r.search).toContain("110011");
  expect(r.search).toContain("statement");
});
