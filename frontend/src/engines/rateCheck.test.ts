import { depositTerms } from "./deposits";
import type { Bank, RateCard } from "./rateCards";
import { cardOutdated, checkTerm, compareHolding, renewalAdvice, renewalOptions, rollDeposit } from "./rateCheck";

const card = (effective: string, slabs: RateCard["slabs"], over: Partial<RateCard> = {}): RateCard => ({
  scheme: "domestic",
  effective,
  effective_basis: "stated",
  slabs,
  ...over,
});
const bank = (key: string, cards: RateCard[], over: Partial<Bank> = {}): Bank => ({ bank: key, name: key.toUpperCase(), aliases: [], cards, ...over });

const ONE_TWO = { from: "1y", to: "2y", to_exclusive: true };
const home = bank("home", [
  card("2020-01-01", [
    { ...ONE_TWO, rate: 7.1 },
    { from: "2y", to: "5y", rate: 7.5 },
  ]),
]);
const other = bank("other", [card("2020-01-01", [{ ...ONE_TWO, rate: 7.4 }])]);
const term = (rate: number, start = "2024-03-15", maturity = "2025-03-15") => ({ start, maturity, rate });

describe("checkTerm", () => {
  test.each<[string, ReturnType<typeof term>, Bank[], string, Record<string, unknown>]>([
    ["7.05 against a card of 7.10 is within the margin; the longer slab paid more", term(7.05), [home], "longer_paid_more", { cardRate: 7.1 }],
    ["7.0 against 7.10 is below the card", term(7.0), [home], "below_card", { cardRate: 7.1 }],
    ["7.5 for a year beats the card", term(7.5), [home, other], "best", {}],
    ["another bank paid more", term(7.1), [bank("flat", [card("2020-01-01", [{ ...ONE_TWO, rate: 7.1 }])]), bank("other", [card("2023-06-01", [{ ...ONE_TWO, rate: 7.4 }])])], "elsewhere_more", { elsewhere: expect.objectContaining({ rate: 7.4 }) }],
    ["a term before any card", term(7, "2019-03-15", "2020-03-15"), [home], "no_card", { card: null }],
    ["a term without maturity", { start: "2024-03-15", maturity: "", rate: 7 }, [home], "no_card", {}],
  ])("%s", (_, t, banks, verdict, extra) => {
    const c = checkTerm(0, t, banks[0], "domestic", banks);
    expect(c.verdict).toBe(verdict);
    expect(c).toMatchObject(extra);
  });

  test("7.05 on a card that offers only the one-year band is the best on offer", () => {
    const flat = bank("flat", [card("2020-01-01", [{ ...ONE_TWO, rate: 7.1 }])]);
    expect(checkTerm(0, term(7.05), flat, "domestic", [flat]).verdict).toBe("best");
    expect(checkTerm(0, term(7.0), flat, "domestic", [flat]).verdict).toBe("below_card");
  });

  test("a card last seen before the term started is unconfirmed", () => {
    const seen = bank("seen", [card("2020-01-01", [{ ...ONE_TWO, rate: 7 }], { seen_until: "2023-12-31" })]);
    expect(checkTerm(0, term(7), seen, "domestic", [seen]).unconfirmed).toBe(true);
  });
});

describe("cards that may be out of date", () => {
  test.each<[string, Partial<RateCard>, string, boolean]>([
    ["started 11 months before", { effective: "2025-01-15" }, "2025-12-15", false],
    ["started 12 months before to the day", { effective: "2024-12-15" }, "2025-12-15", false],
    ["started 12 months and a day before", { effective: "2024-12-14" }, "2025-12-15", true],
    ["a June 2024 card for a 2026 renewal", { effective: "2024-06-05" }, "2026-12-16", true],
    ["past its last sighting, however new", { effective: "2025-10-01", seen_until: "2025-11-30" }, "2025-12-15", true],
    ["old but seen in force since", { effective: "2022-04-01", seen_until: "2026-01-31" }, "2025-12-15", false],
  ])("a card %s: %s", (_, over, date, outdated) => {
    expect(cardOutdated(card("2000-01-01", [{ ...ONE_TWO, rate: 7 }], over), date)).toBe(outdated);
  });

  test("a past term compared with a card two years older says so, and an outdated bank pays no more elsewhere", () => {
    const homeOld = bank("home", [card("2022-01-01", [{ ...ONE_TWO, rate: 7.2 }])]);
    const stale = bank("stale", [card("2022-01-01", [{ ...ONE_TWO, rate: 8 }])]);
    const current = bank("current", [card("2023-12-01", [{ ...ONE_TWO, rate: 7.3 }])]);
    const c = checkTerm(0, term(7.0), homeOld, "domestic", [homeOld, stale, current]);
    expect(c).toMatchObject({ verdict: "below_card", outdated: true, elsewhere: expect.objectContaining({ rate: 7.3 }) });
    expect(c.elsewhere!.bank.bank).toBe("current");
    expect(checkTerm(0, term(7.0), homeOld, "domestic", [homeOld, stale]).elsewhere).toBeNull();
  });

  test("at a renewal, banks without a card within the year are left out and an old card is marked", () => {
    const june2024 = bank("kotak", [card("2024-06-05", [{ from: "1y", to: "1y", rate: 7.4 }])]);
    const fresh = bank("fresh", [card("2026-09-01", [{ from: "1y", to: "1y", rate: 7.1 }])]);
    const own = bank("own", [card("2026-10-01", [{ from: "1y", to: "1y", rate: 6.9 }])]);
    const a = renewalAdvice("2026-12-16", 1000, own, "domestic", [own, june2024, fresh])!;
    expect(a.elsewhere.map((e) => e.bank.bank)).toEqual(["fresh"]);
    expect(a.outdated).toBe(false);
    expect(renewalAdvice("2026-12-16", 1000, june2024, "domestic", [june2024, fresh])!.outdated).toBe(true);
  });
});

describe("rollDeposit", () => {
  const flat = bank("flat", [card("2020-01-01", [{ from: "1y", to: "1y", rate: 8 }])]);
  test.each<[string, string, string, string, number | null]>([
    ["one whole year at 8% yearly", "2021-01-01", "2022-01-01", "1y", 1.08],
    ["two years rolled yearly", "2021-01-01", "2023-01-01", "1y", 1.08 * 1.08],
    ["a part year stops at the end", "2021-01-01", "2021-07-01", "1y", 1 + 0.08 * (181 / 365)],
    ["a length the card has no slab for", "2021-01-01", "2023-01-01", "2y", null],
    ["before the first card", "2019-01-01", "2020-01-01", "1y", null],
  ])("%s", (_, from, until, length, factor) => {
    const r = rollDeposit(1000, from, until, length, flat, "domestic", "yearly", "2020-01-01", "actual_365");
    if (factor === null) expect(r).toBeNull();
    else expect(r!.value).toBeCloseTo(1000 * factor, 6);
  });

  test("rolls starting more than 120 days after the newest card took effect are stale", () => {
    const flat2 = bank("flat", [card("2021-01-01", [{ from: "1y", to: "1y", rate: 8 }])]);
    expect(rollDeposit(1000, "2021-02-01", "2023-02-01", "1y", flat2, "domestic", "yearly", "2021-01-01")!.stale).toBe(1);
    expect(rollDeposit(1000, "2021-01-15", "2022-01-15", "1y", flat2, "domestic", "yearly", "2021-01-01")!.stale).toBe(0);
  });
});

describe("renewalAdvice", () => {
  const five = bank("five", [
    card("2020-01-01", [
      { from: "1y", to: "1y", rate: 7.0 },
      { from: "5y", to: "5y", rate: 7.5 },
    ]),
  ]);
  test.each([
    ["four years between the maturities with a leap day", "2026-04-01", 7.62],
    ["four years without one (2100 is no leap year)", "2097-06-01", 7.63],
  ])("the five-year slab against the one-year: breakeven, %s", (_, date, breakeven) => {
    const a = renewalAdvice(date, 100000, five, "domestic", [five])!;
    expect(a.best!.length).toBe("5y");
    expect(a.oneYear!.rate).toBe(7.0);
    expect(a.breakeven!).toBeCloseTo(breakeven, 2);
  });

  test("ties go to the earlier maturity; other banks are listed by rate for the best length", () => {
    const tie = bank("tie", [card("2020-01-01", [{ from: "1y", to: "1y", rate: 7 }, { from: "2y", to: "2y", rate: 7 }])]);
    const b = bank("b", [card("2025-06-01", [{ from: "1y", to: "1y", rate: 7.2 }])]);
    const c = bank("c", [card("2025-06-01", [{ from: "1y", to: "1y", rate: 7.4 }])]);
    const a = renewalAdvice("2026-01-01", 1000, tie, "domestic", [tie, b, c])!;
    expect(a.best!.length).toBe("1y");
    expect(a.breakeven).toBeNull();
    expect(a.elsewhere.map((e) => e.bank.bank)).toEqual(["c", "b"]);
  });

  test("no card at all gives no advice; an old card is stale", () => {
    expect(renewalAdvice("2026-01-01", 1000, bank("none", []), "domestic", [])).toBeNull();
    expect(renewalAdvice("2026-01-01", 1000, five, "domestic", [five])!.stale).toBe(true);
  });

  test("an NRE renewal never offers a length under a year", () => {
    const nre = card("2020-01-01", [{ from: "6m", to: "1y", to_exclusive: true, rate: 6 }, { from: "1y", to: "2y", to_exclusive: true, rate: 6.5 }], { scheme: "nre" });
    const options = renewalOptions(nre, "2026-01-01", 1000, "quarterly", true);
    expect(options.map((o) => o.length)).toEqual(["1y"]);
  });
});

describe("compareHolding", () => {
  const fd = (over: Record<string, unknown>) => ({ principal: 100000, rate: 7, start: "2021-01-01", maturity: "2022-01-01", tds_from: "none", ...over });
  test.each<[string, Record<string, unknown>, Bank, string | null]>([
    ["a term before the bank's first card", fd({ start: "2019-01-01", maturity: "2020-01-01" }), home, "no_card"],
    ["interest paid out", fd({ payout: "payout", payout_freq: "quarterly" }), home, "payout"],
    ["money taken out at a renewal", fd({ start: "2022-01-01", maturity: "2023-01-01", principal: 50000, history: [{ principal: 100000, rate: 7, start: "2021-01-01", maturity: "2022-01-01", maturity_value: 107000, tds: 0 }] }), home, "withdrawal"],
    ["an FD the cards cover", fd({}), home, null],
  ])("%s", (_, data, b, skipped) => {
    const c = compareHolding(depositTerms(data, "2022-06-30"), b, "domestic", "2022-06-30");
    expect(c.skipped).toBe(skipped);
    if (skipped === "no_card") expect(c.actual).toBeGreaterThan(100000);
    if (skipped === null) expect(c.strategies.map((s) => s.label)).toEqual(["Rolling 1 year FDs", "Rolling 2 years FDs", "Rolling 3 years FDs", "Rolling 5 years FDs"]);
  });
});
