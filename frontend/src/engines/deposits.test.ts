import { readFileSync } from "node:fs";
import { join } from "node:path";
import { addMonths, fyOf } from "./dates";
import {
  termValueAfterTds,
  annuityStatus,
  apyStatus,
  bondStatus,
  correctTerm,
  depositPayouts,
  depositSpans,
  depositSummary,
  depositTerms,
  growBalance,
  growDeposit,
  growthFactor,
  rdValue,
  scheduleDates,
  tdsDates,
  tdsPolicy,
  undoRenewal,
  valueAfterTds,
  wholePeriods,
  yearFraction,
  type DepositTerm,
  type TdsPolicy,
} from "./deposits";

const PAISA = 0.01;

function fixture(name: string): Record<string, string>[] {
  const [header, ...lines] = readFileSync(join(__dirname, "fixtures", `${name}-values.csv`), "utf8").trim().split("\n");
  const keys = header.split(",");
  return lines.map((l) => Object.fromEntries(l.split(",").map((v, i) => [keys[i], v])));
}

describe("agrees with LibreOffice Calc", () => {
  const COMPOUNDING: Record<string, string> = { "12": "monthly", "4": "quarterly", "2": "half-yearly", "1": "yearly" };
  test.each(fixture("deposit-growth"))("$case", (c) => {
    const months = (12 / Number(c.per_year)) * Number(c.periods);
    const end = addMonths("2024-01-01", months);
    const value = growDeposit(Number(c.principal), Number(c.rate) / 100, "2024-01-01", end, COMPOUNDING[c.per_year]);
    expect(Math.abs(value - Number(c.formula))).toBeLessThan(PAISA);
  });

  test.each(fixture("rd"))("$case", (c) => {
    const months = Number(c.months);
    const { value, paid } = rdValue({ installment: Number(c.installment), rate: Number(c.rate) / 100, start: "2024-01-10", months }, addMonths("2024-01-10", months));
    expect(paid).toBe(Number(c.installment) * months);
    expect(Math.abs(value - Number(c.formula))).toBeLessThan(PAISA);
  });

  test.each(fixture("payout"))("$case", (c) => {
    const payouts = depositPayouts({ principal: c.principal, rate: c.rate, start: "2024-01-01", payout: "payout", payout_freq: "monthly" }, "2024-03-01");
    expect(payouts.map((p) => p.date)).toEqual(["2024-02-01", "2024-03-01"]);
    expect(Math.abs(payouts[0].amount - Number(c.formula))).toBeLessThan(PAISA);
  });
});

describe("deposit growth", () => {
  test("1,00,000 at 7% quarterly for a year is 1,07,185.90", () => {
    expect(growDeposit(100_000, 0.07, "2024-01-01", "2025-01-01")).toBeCloseTo(107_185.9, 2);
  });

  test("no whole quarter earns simple interest for the days", () => {
    expect(growDeposit(100_000, 0.07, "2024-01-01", "2024-02-15")).toBeCloseTo(100_000 + 100_000 * 0.07 * (45 / 365), 9);
  });

  test("a published day count credits whole rupees; periodic does not round", () => {
    const rounded = growDeposit(100_003, 0.07, "2024-01-01", "2025-06-01", "quarterly", "actual_365", true);
    const exact = growDeposit(100_003, 0.07, "2024-01-01", "2025-06-01");
    expect(Number.isInteger(rounded)).toBe(true);
    expect(Number.isInteger(exact)).toBe(false);
  });

  test("actual/366 splits the span at each new year", () => {
    expect(yearFraction("2023-12-01", "2024-03-01", "actual_366")).toBeCloseTo(31 / 365 + 60 / 366, 12);
    expect(wholePeriods("2024-01-31", "2024-04-30", 1)).toEqual({ k: 3, days: 0 });
  });

  test("monthly payouts are discounted unless the scheme pays simple interest", () => {
    const term = { principal: 120_000, rate: 8, start: "2024-01-01", payout: "payout", payout_freq: "monthly" };
    expect(depositPayouts(term, "2024-02-01")[0].amount).toBeCloseTo(794.7, 2);
    expect(depositPayouts({ ...term, simple_payout: true }, "2024-02-01")[0].amount).toBe(800);
  });
});

describe("TDS", () => {
  const fd = { principal: 1_000_000, rate: 7, start: "2024-06-15", maturity: "2025-06-15" };

  test.each([
    [{}, 2024, false],
    [{ _tds_fys: [2024] }, 2024, true],
    [{ account_kind: "nro" }, 2030, true],
    [{ account_kind: "nre", tds_rate: 10 }, 2024, false],
  ])("policy %o applies in %i: %s", (data, fy, applies) => {
    expect(tdsPolicy(data).applies(fy)).toBe(applies);
  });

  test("an NRO deposit pays 31.2% and an NRE one nothing", () => {
    expect(tdsPolicy({ account_kind: "nro" }).rate).toBe(0.312);
    expect(valueAfterTds(fd, "2025-06-15", tdsPolicy({ account_kind: "nre" })).tds).toBe(0);
  });

  test.each([
    ["paid out quarterly", { payout: "payout", payout_freq: "quarterly" }, { tds_rate: 10 }],
    ["paid out monthly, TDS in listed years", { payout: "payout", payout_freq: "monthly" }, { _tds_fys: [2024] }],
    ["paid out, TDS from savings", { payout: "payout", payout_freq: "quarterly" }, { tds_from: "savings" }],
    ["cumulative", { payout: "cumulative" }, { tds_rate: 10 }],
    ["cumulative, simple interest", { payout: "cumulative", compounding: "simple" }, { tds_freq: "quarterly", tds_rate: 10 }],
    ["cumulative, NRE", { payout: "cumulative" }, { account_kind: "nre" }],
  ])("a term's value alone is the value after TDS (%s)", (_, over, data) => {
    const term = { ...fd, ...over };
    const policy = tdsPolicy(data);
    for (const date of ["2024-06-15", "2024-09-30", "2025-03-31", "2025-06-15", "2026-01-01", "2027-06-15", "2030-01-01"]) {
      expect([date, termValueAfterTds(term, date, policy)]).toEqual([date, valueAfterTds(term, date, policy).value]);
    }
  });

  test("yearly TDS is cut on 31 March and at maturity; once when maturity is 31 March", () => {
    expect(tdsDates("2024-06-15", "2025-06-15", "yearly")).toEqual(["2025-03-31"]);
    const policy = tdsPolicy({ tds_rate: 10 });
    const r = valueAfterTds(fd, "2025-06-15", policy);
    const gross = growDeposit(1_000_000, 0.07, "2024-06-15", "2025-06-15");
    expect(r.tds).toBeGreaterThan(0);
    expect(r.value + r.tds).toBeLessThan(gross); // cut interest stops compounding
    // Slightly under a tenth of the interest: what was cut on 31 March earns nothing after.
    expect(r.tds).toBeLessThan((gross - 1_000_000) * 0.1);
    expect(r.tds).toBeGreaterThan((gross - 1_000_000) * 0.099);
    expect(tdsDates("2024-03-31", "2025-03-31", "yearly")).toEqual(["2025-03-31"]);
  });
});

describe("renewals", () => {
  const renewed = (nextPrincipal: number) => ({
    principal: nextPrincipal,
    rate: 7,
    start: "2025-01-01",
    maturity: "2026-01-01",
    tds_rate: 10,
    history: [{ principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", maturity_value: 107_000 }],
  });

  test("a renewal gap near the modelled TDS is taken as TDS; a larger one as money taken out", () => {
    // The model's TDS on about 7,186 of interest is about 719; gaps are scaled to it.
    const model = depositTerms(renewed(106_000), "2025-06-01")[0];
    const modelTds = valueAfterTds({ principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2025-01-01" }, "2025-01-01", tdsPolicy({ tds_rate: 10 })).tds;
    const near = depositTerms(renewed(107_000 - modelTds * 1.1), "2025-06-01");
    expect(near[0].tdsInferred).toBe(true);
    expect(near[1].added).toBeCloseTo(0, 6);
    const far = depositTerms(renewed(107_000 - modelTds * 1.5), "2025-06-01");
    expect(far[0].tdsInferred).toBe(false);
    expect(far[1].added).toBeCloseTo(-modelTds * 1.5, 6);
    expect(model.status).toBe("renewed");
  });

  test("corrections are checked in order", () => {
    const data = renewed(105_000);
    const good = { principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", received: 106_000, tds: 1000, renewed_on: "2025-01-01" };
    expect(correctTerm(data, 3, good)).toBe("That term isn't in the history");
    expect(correctTerm(data, 0, { ...good, principal: 0, rate: 99 })).toBe("Enter the deposit amount");
    expect(correctTerm(data, 0, { ...good, rate: 51 })).toBe("Enter a rate between 0 and 50%");
    expect(correctTerm(data, 0, { ...good, tds: -1 })).toBe("TDS can't be negative");
    expect(correctTerm(data, 0, { ...good, renewed_on: "2026-01-01" })).toBe("The renewal must be before the next term matures");
    const fixed = correctTerm(data, 0, good) as Record<string, unknown>;
    expect((fixed.history as Record<string, unknown>[])[0]).toMatchObject({ maturity_value: 107_000, tds: 1000 });
    expect(fixed.start).toBe("2025-01-01");
  });

  test("undoing a renewal brings the last term back", () => {
    const back = undoRenewal({ ...renewed(105_000), compounding: "monthly" });
    expect(back).toMatchObject({ principal: 100_000, start: "2024-01-01", maturity: "2025-01-01" });
    expect(back).not.toHaveProperty("history");
    expect(back).not.toHaveProperty("compounding");
    expect(back).not.toHaveProperty("maturity_value");
  });

  test("a closed deposit reports what it paid", () => {
    const s = depositSummary({ principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2026-01-01", closed: { date: "2025-01-01", amount: 106_500 } }, "2025-06-01");
    expect(s).toMatchObject({ value: 0, redeemed: 106_500, invested: 100_000 });
    expect(s.gain).toBeCloseTo(6500, 9);
    expect(s.xirr!).toBeCloseTo(0.065, 3);
  });
});

describe("a deposit's spans", () => {
  const history = [
    { principal: 100_000, rate: 7, start: "2022-01-01", maturity: "2023-01-01", maturity_value: 107_000, renewed_on: "2023-01-03" },
    { principal: 107_000, rate: 7, start: "2023-01-03", maturity: "2024-01-03", maturity_value: 114_000 },
  ];
  const running = { principal: 114_000, rate: 7.2, start: "2024-01-05", maturity: "2026-01-05", history };

  it.each([
    ["one term, running", { principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2026-01-01" }],
    ["renewed twice, running", running],
    ["renewed, then closed", { ...running, closed: { date: "2025-03-01", amount: 120_000 } }],
  ])("end where the terms end, whatever the date asked: %s", (_, data) => {
    const spans = depositSpans(data);
    for (const asOf of ["2024-06-01", "2027-01-01"]) {
      const terms = depositTerms(data, asOf);
      expect(spans.map((s) => s.term.start)).toEqual(terms.map((t) => t.start));
      expect(spans.map((s) => s.ended)).toEqual(terms.map((t) => (t.status === "renewed" || t.status === "closed" ? t.endDate : null)));
    }
  });
});

describe("terms asked for again", () => {
  const fd = () => ({ principal: 100_000, rate: 7, start: "2024-01-01", maturity: "2026-01-01", compounding: "quarterly" });

  test.each<[string, (data: Record<string, unknown>) => void, (before: number, after: number) => boolean]>([
    ["a higher rate set in place", (d) => (d.rate = 8), (before, after) => after > before],
    ["a closing added in place", (d) => (d.closed = { date: "2025-01-01", amount: 107_000 }), (_, after) => after === 107_000],
  ])("follow %s", (_, change, moved) => {
    const data = fd();
    const before = depositTerms(data, "2025-06-01")[0].endValue;
    change(data);
    expect(moved(before, depositTerms(data, "2025-06-01")[0].endValue)).toBe(true);
  });

  test("are the caller's own to change", () => {
    const data = fd();
    const [first] = depositTerms(data, "2025-06-01");
    const value = first.endValue;
    first.endValue = 0;
    expect(depositTerms(data, "2025-06-01")[0].endValue).toBe(value);
    expect(depositSummary(data, "2025-06-01").value).toBe(value);
  });
});

describe("savings schemes", () => {
  test("a PPF balance dated 31 March grows from 1 April, credited at the year's end", () => {
    expect(growBalance(100_000, "2024-03-31", 0.071, "2025-04-01", "fy")).toBeCloseTo(107_100, 6);
    // Dated 15 June, June counts as a whole month: ten months of interest by the end of March.
    expect(growBalance(100_000, "2024-06-15", 0.071, "2025-04-01", "fy")).toBeCloseTo(100_000 + (100_000 * 0.071 * 10) / 12, 6);
    expect(growBalance(100_000, "2024-01-01", 0.1, "2025-01-01")).toBeCloseTo(100_000 * 1.1 ** (366 / 365), 6);
  });

  test("scheduleDates with the start after the end gives nothing", () => {
    expect(scheduleDates("2025-05-01", "monthly", "2025-04-30")).toEqual([]);
    expect(scheduleDates("2024-01-31", "monthly", "2024-03-31")).toEqual(["2024-01-31", "2024-02-29", "2024-03-31"]);
  });

  test("a recurring deposit on the day of its third instalment has three paid", () => {
    expect(rdValue({ installment: 1000, rate: 0.07, start: "2024-01-05", months: 12 }, "2024-03-05").paid).toBe(3000);
  });

  test("annuities: no refund is worth nothing; a refund at the end is a flow", () => {
    const base = { purchase_price: 1_000_000, pension: 6000, purchase_date: "2020-01-01", frequency: "monthly" };
    expect(annuityStatus({ ...base, refund: "no" }, "2024-01-01").value).toBe(0);
    const ended = annuityStatus({ ...base, start: "2020-02-01", end: "2023-01-01" }, "2024-01-01");
    expect(ended.value).toBe(0);
    expect(ended.received).toBe(6000 * 36);
    expect(ended.xirr!).toBeGreaterThan(0.07);
    expect(annuityStatus({ purchase_price: 5 }, "2024-01-01")).toMatchObject({ value: 5, next: null });
  });

  test("a future first payout shows nothing received before it", () => {
    const s = annuityStatus({ purchase_price: 1_000_000, pension: 6000, purchase_date: "2026-01-01", start: "2027-01-01" }, "2026-06-01");
    expect(s.received).toBe(0);
    expect(s.next).toBe("2027-01-01");
  });

  test("APY counts contributions up to the month before the pension", () => {
    const s = apyStatus({ start: "2024-01-10", contribution: 210, pension_from: "2024-06-10" }, "2025-01-01");
    expect(s).toEqual({ paid: 5 * 210, count: 5, next: null });
  });

  test("a bond without an issue date is worth its market price, else face", () => {
    expect(bondStatus({ face_value: 1000, units: 10, market_price: 1020 }, "2025-01-01").value).toBe(10_200);
    expect(bondStatus({ face_value: 1000, units: 10 }, "2025-01-01").value).toBe(10_000);
    const coupons = bondStatus({ face_value: 1000, units: 10, coupon: 8, issue_date: "2023-01-01", coupon_freq: "half-yearly" }, "2025-01-01");
    expect(coupons.coupons).toBe(400 * 4);
    expect(coupons.xirr!).toBeCloseTo(0.0816, 3);
  });
});

describe("a term's value after TDS asked for many dates", () => {
  // One term object serves every date of a growth track and keeps its growth factors; each answer
  // must equal the one a fresh copy of the term gives, whatever was asked before.
  it.each([
    ["quarterly, TDS each March", { principal: 5_00_000, rate: 7.1, start: "2016-05-20", maturity: "2026-05-20", compounding: "quarterly" }, "yearly"],
    ["monthly, actual days, TDS each quarter", { principal: 2_50_000, rate: 8.25, start: "2019-01-31", maturity: "2024-01-31", compounding: "monthly", day_count: "actual_365" }, "quarterly"],
    ["half-yearly, maturing mid-quarter, TDS each quarter", { principal: 1_00_000, rate: 6.8, start: "2021-08-14", maturity: "2025-02-14", compounding: "half-yearly" }, "quarterly"],
    ["yearly, no maturity, TDS each March", { principal: 75_000, rate: 7.5, start: "2020-11-30", compounding: "yearly" }, "yearly"],
  ])("%s", (_, fields, freq) => {
    const policy = tdsPolicy({ tds_rate: 10, tds_freq: freq });
    const term = fields as DepositTerm;
    const dates = Array.from({ length: 60 }, (_, i) => addMonths(fields.start, 2 * i + 1));
    for (const d of [...dates.slice(30).reverse(), ...dates.slice(0, 30), fields.start, ...("maturity" in fields ? [fields.maturity] : [])]) {
      const got = valueAfterTds(term, d, policy);
      expect(got).toEqual(valueAfterTds({ ...term }, d, policy));
      expect(got).toEqual(cutByCut(term, d, policy));
    }
  });
});

/** A compounding term's value after TDS, each cut stepped from the start with nothing kept. */
function cutByCut(term: DepositTerm, date: string, policy: TdsPolicy): { value: number; tds: number } {
  const start = String(term.start);
  const maturity = term.maturity ?? "";
  if (!(date > start)) return { value: Number(term.principal), tds: 0 };
  const end = maturity && date > maturity ? maturity : date;
  const cuts = tdsDates(start, end, policy.freq);
  if (end === maturity && cuts[cuts.length - 1] !== maturity) cuts.push(maturity);
  const factor = (x: string) => growthFactor(Number(term.rate) / 100, start, x, term.compounding, term.day_count ?? "periodic");
  let base = Number(term.principal);
  let q = start;
  let tds = 0;
  for (const x of cuts) {
    const v = (base * factor(x)) / factor(q);
    const cut = policy.applies(fyOf(x)) ? (v - base) * policy.rate : 0;
    tds += cut;
    base = v - cut;
    q = x;
  }
  if (!(q < end)) return { value: base, tds };
  const v = (base * factor(end)) / factor(q);
  const accrued = policy.applies(fyOf(end)) ? (v - base) * policy.rate : 0;
  return { value: v - accrued, tds: tds + accrued };
}
