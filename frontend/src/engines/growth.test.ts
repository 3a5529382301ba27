import { asset, emptySnapshot, instrument, txn } from "@/test/ledgerSnapshot";
import { addDays, addMonths } from "./dates";
import { forgetLedgerCaches } from "./ledgerCaches";
import { buildPortfolio } from "./portfolio";
import { nextTask } from "./slices";
import { balanceTrack, drawnFirst, goldPriceOn, growthTracks, growthTracksInSlices, interpolate, monthRows, valueOnOrBefore, valueSteps, yearRows, type Track } from "./growth";

const flat = (value: number, money: Track["money"] = [], over: Partial<Track> = {}): Track => ({
  key: "t",
  label: "T",
  bucket: "fixed",
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: () => value,
  money,
  capital: money,
  ...over,
});

describe("points", () => {
  const points = [
    { date: "2025-01-31", value: 10 },
    { date: "2025-03-02", value: 16 },
    { date: "2025-03-31", value: 20 },
  ];
  it.each([
    ["2025-01-30", null, 10],
    ["2025-01-31", 10, 10],
    ["2025-02-15", 10, 10 + (6 * 15) / 30],
    ["2025-03-31", 20, 20],
    ["2025-05-01", 20, 20],
  ])("on %s: last point %s, interpolated %s", (date, last, line) => {
    expect(valueOnOrBefore(points, date)).toBe(last);
    expect(interpolate(points, date)).toBeCloseTo(line, 9);
  });
  it("has nothing without points", () => {
    expect(interpolate([], "2025-01-01")).toBeNull();
  });
});

describe("period returns", () => {
  it("weights money added mid-way by the share of the year it was in (modified Dietz)", () => {
    // 1,00,000 at the start, 50,000 added on 30 Sep (182 of 365 days left), 1,60,000 at the end:
    // growth 10,000 over 1,00,000 + 50,000 × 182/365.
    const value = (d: string) => (d <= "2024-03-31" ? 100000 : 160000);
    const [row] = yearRows([flat(0, [{ date: "2024-09-30", amount: 50000 }], { value })], "fy", "2025-03-31", 1);
    expect(row).toMatchObject({ label: "FY 2024-25", a: "2024-03-31", b: "2025-03-31", partial: false, added: 50000, growth: 10000 });
    expect(row.ret).toBeCloseTo(10000 / (100000 + (50000 * 182) / 365), 12);
  });

  it("runs from the first money's year to the current one, the last partial", () => {
    const rows = yearRows([flat(1, [{ date: "2019-08-01", amount: 1 }])], "fy", "2025-06-10");
    expect(rows.map((r) => r.label)).toEqual(["FY 2019-20", "FY 2020-21", "FY 2021-22", "FY 2022-23", "FY 2023-24", "FY 2024-25", "FY 2025-26"]);
    expect(rows[rows.length - 1]).toMatchObject({ b: "2025-06-10", partial: true });
    const calendar = yearRows([flat(1, [{ date: "2019-08-01", amount: 1 }])], "calendar", "2025-06-10", 3);
    expect(calendar.map((r) => [r.label, r.a])).toEqual([
      ["2023", "2022-12-31"],
      ["2024", "2023-12-31"],
      ["2025", "2024-12-31"],
    ]);
  });

  it("splits a month's new money between income and the rest, and names tracks on old prices", () => {
    const fund = flat(1000, [{ date: "2025-05-10", amount: 30000 }], {
      label: "Alpha",
      priceDate: (d) => (d < "2025-05-01" ? "2025-03-31" : null),
    });
    const loan = flat(0, [{ date: "2025-05-20", amount: 10000 }], { liability: true, value: (d) => (d < "2025-05-20" ? 0 : 10000) });
    const [may] = monthRows([fund], [loan], 1, "2025-05-31", new Map([["2025-05", 5000]]));
    // New money 30,000 − 10,000 borrowed + 0 repaid = 20,000; 20,000 − 5,000 from elsewhere came from income.
    expect(may).toMatchObject({ key: "2025-05", a: "2025-04-30", b: "2025-05-31", borrowed: 10000, repaid: 0, newMoney: 20000, fromIncome: 15000, notFromIncome: 5000 });
    expect(may.nwEnd).toBe(1000 - 10000);
    expect(may.stale).toEqual(["Alpha"]);
  });
});

describe("tracks of assets", () => {
  it("draws a PPF back from its balance: ten contributions that grow into it", () => {
    const t = balanceTrack(500000, "2025-03-31", 300000, "2015-04-01", 0.071, "2025-06-30");
    expect(t.money).toHaveLength(10);
    expect(t.money.every((m) => m.amount === 30000)).toBe(true);
    expect(t.value("2025-03-31")).toBe(500000);
    expect(t.value("2015-03-31")).toBe(0);
    expect(t.value("2015-04-01")).toBe(30000);
  });

  it("scales past gold prices to today's override; this month is the override itself", () => {
    const settings = { gold_usd_oz: "2000", gold_override_per_gram: "7000" };
    const history = { "gold:usd_oz": [{ date: "2025-01-31", value: 1500 }, { date: "2025-05-31", value: 2000 }] };
    const fx = (c: string) => (c === "USD" ? 80 : Number.NaN);
    const rate = (c: string) => (c === "USD" ? 80 : 0);
    const gold = goldPriceOn(settings, history, fx, rate, "2025-06-15");
    const model = (usd: number) => (usd * 80 * 1.06) / 31.1034768;
    expect(gold("2025-06-01")).toBe(7000);
    expect(gold("2025-02-15")).toBeCloseTo(model(1500) * (7000 / model(2000)), 6);
  });

  it("drops a closed asset's value from its closing date and takes the sale out", () => {
    const s = emptySnapshot({
      assets: [asset(1, "bond", { face_value: 1000, units: 10, issue_date: "2020-01-01", coupon: 0, closed: { date: "2024-01-01", amount: 10500 } }, { is_closed: 1 })],
    });
    const [t] = growthTracks(s, {}, null, "2025-06-30");
    expect(t.value("2023-12-31")).toBeGreaterThan(0);
    expect(t.value("2024-01-01")).toBe(0);
    expect(t.money).toEqual([
      { date: "2020-01-01", amount: 10000 },
      { date: "2024-01-01", amount: -10500 },
    ]);
    // A closed asset with no closing record is left out.
    expect(growthTracks(emptySnapshot({ assets: [asset(2, "gold", { grams: 1 }, { is_closed: 1 })] }), {}, null, "2025-06-30")).toEqual([]);
  });

  it("converts a foreign asset at each date's rate", () => {
    const s = emptySnapshot({
      fx: [{ currency: "USD", rate_to_inr: 83, date: "2025-06-30" }],
      assets: [asset(1, "rd", { installment: 100, rate: 0, start: "2025-01-05", months: 12 }, { currency: "USD" })],
    });
    const [t] = growthTracks(s, { "fx:USD": [{ date: "2025-01-31", value: 80 }] }, null, "2025-06-30");
    expect(t.money[0]).toEqual({ date: "2025-01-05", amount: 8000 });
    expect(t.value("2025-06-30")).toBe(600 * 83);
  });

  it("leaves out an asset the engines cannot place", () => {
    const s = emptySnapshot({ assets: [asset(1, "fd", { principal: 1000 }), asset(2, "sgb", { grams: 1 }), asset(3, "loan", {})] });
    expect(growthTracks(s, {}, null, "2025-06-30")).toEqual([]);
  });

  describe("each kind", () => {
    const AS_OF = "2025-06-30";
    const one = (type: string, data: Record<string, unknown>) =>
      growthTracks(emptySnapshot({ settings: { gold_override_per_gram: "7000" }, assets: [asset(1, type, data)] }), {}, null, AS_OF)[0];

    it.each<[string, Record<string, unknown>, Array<[string, number]>, number, boolean]>([
      // A balance at today's rate, the same on every date.
      // A balance at today's rate from the day it first stands in the ledger, where it is money put in.
      ["savings", { balance: 1000, as_of: "2020-01-01" }, [["2019-12-31", 0], ["2020-01-01", 1000], [AS_OF, 1000]], 1, true],
      // Fine gold 10 × 22/24 grams at the override (no gold history), put in when entered.
      ["gold", { grams: 10, karat: "22" }, [["2010-01-01", 0], [AS_OF, 64166.67]], 1, true],
      // 50 L bought on 1 Apr 2015 grows steadily to 80 L on 1 Apr 2025, then stays.
      ["real_estate", { purchase_price: 5000000, purchase_date: "2015-04-01", current_value: 8000000, valued_on: "2025-04-01" }, [["2015-03-31", 0], ["2015-04-01", 5000000], ["2025-04-01", 8000000], [AS_OF, 8000000]], 1, true],
      // SGB of 10 g at 4,000: worth 10 g of gold from issue; 40,000 in, ten half-yearly coupons of 500 out.
      ["sgb", { grams: 10, issue_price: 4000, issue_date: "2020-01-01" }, [["2019-12-31", 0], ["2024-01-01", 70000]], 11, false],
      // An annuity of 10 L paying 6,000 a month from Feb 2024: 17 pensions to June 2025.
      ["annuity", { purchase_price: 1000000, purchase_date: "2024-01-01", pension: 6000, frequency: "monthly", start: "2024-02-01" }, [["2023-12-31", 0], [AS_OF, 1000000]], 18, false],
      // APY: 500 a month from Jan 2024, eighteen paid by June 2025.
      ["apy", { contribution: 500, frequency: "monthly", start: "2024-01-10", pension_from: "2050-01-01" }, [["2024-03-10", 1500], [AS_OF, 9000]], 18, false],
    ])("%s", (type, data, values, flows, estimated) => {
      const t = one(type, data);
      for (const [date, v] of values) expect(t.value(date)).toBeCloseTo(v, 2);
      expect(t.money).toHaveLength(flows);
      expect(t.estimated).toBe(estimated);
    });

    it("draws NPS between statements on a straight line of gain, with the contributions on their dates", () => {
      const t = one("nps", {
        rate: 10,
        balance: 130000,
        as_of: "2025-03-31",
        points: [
          { date: "2024-03-31", value: 100000, contributed: 80000 },
          { date: "2025-03-31", value: 130000, contributed: 100000 },
        ],
        contributions: [{ date: "2024-09-15", total: 20000 }],
      });
      // 80,000 + 20,000 put in + a gain of 20,000 + 183/365 × (30,000 − 20,000).
      expect(t.value("2024-09-30")).toBeCloseTo(100000 + 20000 + (183 / 365) * 10000, 6);
      expect(t.value("2026-03-31")).toBeCloseTo(130000 * 1.1, 6);
      // Before the first statement: ten yearly 8,000 drawn back from it; then the statement's line.
      expect(t.money).toHaveLength(11);
      expect(t.money[10]).toEqual({ date: "2024-09-15", amount: 20000 });
      expect(t.money[0].amount).toBeCloseTo(8000, 6);
    });
  });
});

describe("tracks of holdings", () => {
  const AS_OF = "2025-06-30";
  // A flat price of 10 from before the first trade to today: a holding's value is its units × 10.
  const history = { "i:1": [{ date: "2019-12-31", value: 10 }] };
  const flows = (list: Track["money"] | undefined) => list?.map((f) => [f.date, f.amount]);
  it.each([
    {
      name: "buys and sells, two on one day",
      txns: [txn(1, 1, "2020-01-10", 10, 1000), txn(1, 1, "2021-05-05", 5, 600), txn(1, 1, "2021-05-05", -3, -400), txn(1, 1, "2022-02-01", -4, -500)],
      money: [["2020-01-10", 1000], ["2021-05-05", 600], ["2021-05-05", -400], ["2022-02-01", -500]],
      capital: "money",
      cash: undefined,
      income: undefined,
      units: [["2020-01-09", 0], ["2020-01-10", 10], ["2021-05-04", 10], ["2021-05-05", 12], ["2022-01-31", 12], ["2022-02-01", 8], [AS_OF, 8]],
    },
    {
      name: "a dividend paid out and one reinvested",
      txns: [
        txn(1, 1, "2020-01-10", 10, 1000),
        txn(1, 1, "2021-03-01", 0, -50),
        txn(1, 1, "2021-03-01", 2, 50, { type: "dividend_reinvest" }),
        txn(1, 1, "2022-02-01", -4, -500),
      ],
      money: [["2020-01-10", 1000], ["2021-03-01", -50], ["2022-02-01", -500]],
      capital: [["2020-01-10", 1000], ["2022-02-01", -500]],
      cash: "capital",
      income: [["2021-03-01", 50]],
      units: [["2021-02-28", 10], ["2021-03-01", 12], ["2022-02-01", 8]],
    },
    {
      name: "a demerger out and in",
      txns: [
        txn(1, 1, "2020-01-10", 10, 1000),
        txn(1, 1, "2021-03-01", 0, -300, { type: "demerger_out" }),
        txn(1, 1, "2021-03-01", 5, 0, { type: "demerger_in" }),
        txn(1, 1, "2022-02-01", -4, -500),
      ],
      money: [["2020-01-10", 1000], ["2021-03-01", -300], ["2022-02-01", -500]],
      capital: "money",
      cash: [["2020-01-10", 1000], ["2022-02-01", -500]],
      income: undefined,
      units: [["2021-03-01", 15], ["2022-02-01", 11]],
    },
  ])("keep the money, the capital, the cash and the units by date of $name", ({ txns, money, capital, cash, income, units }) => {
    const s = emptySnapshot({ instruments: [instrument(1)], txns, prices: [{ instrument_id: 1, date: "2025-06-27", close: 10, prev_close: 10, source: "test" }] });
    const [track] = growthTracks(s, history, null, AS_OF);
    expect(flows(track.money)).toEqual(money);
    expect(flows(track.capital)).toEqual(capital === "money" ? money : capital);
    expect(flows(track.cash)).toEqual(cash === "capital" ? capital : cash);
    expect(flows(track.income)).toEqual(income);
    for (const [date, held] of units) expect([date, track.value(date as string)]).toEqual([date, (held as number) * 10]);
  });
});

describe("today's value", () => {
  // Holdings whose own past estimate ends away from the portfolio model's value today:
  // a share bought in dollars (model at today's rate), a fund with no price (model at cost),
  // a PPF grown from an old balance, a deposit, a loan, a flat and gold.
  const AS_OF = "2025-06-30";
  const snapshot = () =>
    emptySnapshot({
      settings: { gold_override_per_gram: "7000" },
      fx: [{ currency: "USD", rate_to_inr: 86, date: "2025-06-29" }],
      fxHistory: { USD: [{ date: "2020-01-31", value: 71 }, { date: "2025-05-31", value: 85 }] },
      instruments: [instrument(1, { currency: "USD", symbol: "US1" }), instrument(2, { kind: "mf", symbol: null, name: "Fund 2" })],
      txns: [txn(1, 1, "2020-01-10", 10, 1000), txn(2, 2, "2021-04-05", 100, 1000), txn(2, 2, "2024-04-05", 100, 3000)],
      prices: [{ instrument_id: 1, date: "2025-06-27", close: 150, prev_close: 148, source: "test" }],
      assets: [
        asset(1, "ppf", { balance: 600000, as_of: "2025-03-31", contributed: 400000, opened: "2012-04-01" }),
        asset(2, "fd", { principal: 100000, rate: 7.1, start: "2024-01-15", maturity: "2027-01-15", compounding: "quarterly", payout: "cumulative" }),
        asset(3, "loan", { principal: 2000000, rate: 8.5, start: "2022-05-05", months: 120 }),
        asset(4, "real_estate", { purchase_price: 5000000, purchase_date: "2015-04-01", current_value: 8000000, valued_on: "2025-04-01" }, { member_id: 2 }),
        asset(5, "gold", { grams: 10, karat: "22" }, { member_id: 2 }),
      ],
    });

  it.each([null, 1, 2])("is the portfolio model's for every holding (member %s)", (member) => {
    const s = snapshot();
    const model = buildPortfolio(s, member, AS_OF);
    const modelValues = new Map<string, number>([
      ...model.positions.map((p) => [p.key, p.value] as const),
      ...model.manual.map((r) => [`a${r.asset.id}`, r.value] as const),
    ]);
    const tracks = growthTracks(s, {}, member, AS_OF);
    expect(tracks.map((t) => t.key).sort()).toEqual([...modelValues.keys()].sort());
    for (const t of tracks) expect([t.key, t.value(AS_OF)]).toEqual([t.key, modelValues.get(t.key)]);
    const owned = tracks.filter((t) => !t.liability);
    const owed = tracks.filter((t) => t.liability);
    const [month] = monthRows(owned, owed, 1, AS_OF);
    expect(month.nwEnd).toBeCloseTo(model.totals.netWorth, 6);
    const years = yearRows(owned, "fy", AS_OF);
    expect(years[years.length - 1].end).toBeCloseTo(model.totals.assets, 6);
  });

  it("keeps each track's remembered values its own, and today's model value, when the remembered dates are forgotten", () => {
    const s = snapshot();
    const model = buildPortfolio(s, null, AS_OF);
    const today = new Map(model.positions.map((p) => [p.key, p.value]));
    const monthEnds = Array.from({ length: 40 }, (_, i) => addDays(addMonths("2022-04-01", i), -1));
    const ownValues = (tracks: Track[], dates: string[]) => tracks.map((t) => [t.key, dates.map((d) => t.value(d))]);
    // Worked out by tracks of another read, which share no remembered value with these.
    const expected = ownValues(growthTracks(snapshot(), {}, null, AS_OF), monthEnds);
    const tracks = growthTracks(s, {}, null, AS_OF);
    expect(ownValues(tracks, monthEnds)).toEqual(expected);
    forgetLedgerCaches();
    const reversed = [...monthEnds].reverse();
    expect(ownValues(tracks, reversed)).toEqual(expected.map(([k, v]) => [k, [...(v as number[])].reverse()]));
    for (const t of tracks) if (today.has(t.key)) expect([t.key, t.value(AS_OF)]).toEqual([t.key, today.get(t.key)]);
  });

  it("leaves the past to the track's own estimate", () => {
    const s = snapshot();
    const [ppf] = growthTracks(s, {}, null, AS_OF).filter((t) => t.key === "a1");
    // Grown from the balance of 31 March at the scheme's rate, not held at today's value.
    expect(ppf.value("2025-03-31")).toBe(600000);
    expect(ppf.value("2025-04-30")).not.toBe(ppf.value(AS_OF));
  });
});

describe("values worked out ahead in steps", () => {
  it.each([
    [5, 1],
    [16, 2],
    [40, 3],
  ])("a track asked for %i dates takes %i steps, and every date is asked once", (count, steps) => {
    const asked: string[] = [];
    const track = { value: (d: string) => (asked.push(d), 1) } as unknown as Track;
    const dates = Array.from({ length: count }, (_, i) => `2025-01-${String(i + 1).padStart(2, "0")}`);
    const warmed: Track[] = [];
    const run = valueSteps([track], dates, (t) => warmed.push(t));
    let n = 0;
    while (!run.next().done) n++;
    expect(n).toBe(steps);
    expect(asked).toEqual(dates);
    expect(warmed).toEqual([track]);
  });
});

describe("tracks of one ledger read", () => {
  const AS_OF = "2025-06-30";
  const s = () => emptySnapshot({ assets: [asset(1, "savings", { balance: 1000 }), asset(2, "savings", { balance: 50 }, { member_id: 2 })] });

  it("are built once per read, view and date", () => {
    const snapshot = s();
    const history = {};
    const family = growthTracks(snapshot, history, null, AS_OF);
    expect(growthTracks(snapshot, history, null, AS_OF)).toBe(family);
    expect(growthTracks(snapshot, history, 1, AS_OF)).not.toBe(family);
    expect(growthTracks(snapshot, history, null, "2025-07-01")).not.toBe(family);
    expect(growthTracks(snapshot, { "fx:USD": [] }, null, AS_OF)).not.toBe(family);
    expect(growthTracks({ ...snapshot }, history, null, AS_OF)).not.toBe(family);
  });

  it("follow a read changed in place", () => {
    const snapshot = s();
    const history = {};
    expect(growthTracks(snapshot, history, null, AS_OF).map((t) => t.value(AS_OF))).toEqual([1000, 50]);
    snapshot.assets.push(asset(3, "savings", { balance: 7 }));
    expect(growthTracks(snapshot, history, null, AS_OF).map((t) => t.value(AS_OF))).toEqual([1000, 50, 7]);
    snapshot.assets = [asset(4, "savings", { balance: 9 })];
    expect(growthTracks(snapshot, history, null, AS_OF).map((t) => t.value(AS_OF))).toEqual([9]);
  });
});

describe("tracks built in slices", () => {
  const AS_OF = "2025-06-30";
  const OLD_YEAR_END = "2012-03-31";
  afterEach(() => vi.useRealTimers());

  // The dates the tracks are asked for once they are handed over.
  async function handedOver(): Promise<string[]> {
    const tracks = await growthTracksInSlices(emptySnapshot({ assets: [asset(1, "savings", { balance: 1000 })] }), {}, null, AS_OF);
    const asked: string[] = [];
    for (const t of tracks) {
      const own = t.value;
      t.value = (d) => (asked.push(d), own(d));
    }
    return asked;
  }

  it("are handed over with the first screen's dates worked out, and work out the older years' ends a little later", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const asked = await handedOver();
    expect(drawnFirst(AS_OF)).not.toContain(OLD_YEAR_END);
    expect(asked).toEqual([]);
    await vi.advanceTimersByTimeAsync(1_500);
    await vi.waitFor(() => expect(asked).toContain(OLD_YEAR_END));
    expect(asked.filter((d) => drawnFirst(AS_OF).includes(d))).toEqual([]);
  });

  it("work out nothing more once the ledger is locked", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const asked = await handedOver();
    forgetLedgerCaches();
    await vi.advanceTimersByTimeAsync(5_000);
    for (let i = 0; i < 5; i++) await nextTask();
    expect(asked).toEqual([]);
  });
});
