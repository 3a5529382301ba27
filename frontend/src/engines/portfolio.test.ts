import { asset, emptySnapshot, instrument, txn } from "@/test/ledgerSnapshot";
import type { TxnRow } from "./portfolioTypes";
import { buildPortfolio, goldPricePerGram, groupSteps, refreshIssues, warmAssetValues, withPriceStatus } from "./portfolio";

const AS_OF = "2025-06-30";
const price = (instrument_id: number, date: string, close: number, prev_close: number | null = null) => ({
  instrument_id,
  date,
  close,
  prev_close,
  source: "Yahoo",
});

describe("market holdings", () => {
  // $1,000 of a US share bought when the rupee was at 75, valued at $120 a share with the rupee at 83.
  const usd = () =>
    emptySnapshot({
      instruments: [instrument(1, { currency: "USD", symbol: "AAPL" })],
      txns: [txn(1, 1, "2024-02-01", 10, 1000)],
      prices: [price(1, "2025-06-27", 120)],
      fx: [{ currency: "USD", rate_to_inr: 83, date: "2025-06-30" }],
      fxHistory: { "fx:USD": [{ date: "2024-01-31", value: 75 }] },
    });

  it("takes cost at the rate of its date and value at today's", () => {
    const [p] = buildPortfolio(usd(), null, AS_OF).positions;
    expect(p).toMatchObject({ invested: 75000, value: 10 * 120 * 83, noFx: false });
  });

  it("values a holding at nothing without a rate and names the currency", () => {
    const m = buildPortfolio({ ...usd(), fx: [], fxHistory: {} }, null, AS_OF);
    expect(m.positions[0]).toMatchObject({ value: 0, noFx: true });
    expect(m.checks.find((c) => c.id === "fx")).toMatchObject({
      label: "No exchange rate for USD",
      detail: "Holdings in USD count as zero until rates are fetched. Refresh prices.",
      done: false,
    });
  });

  it("counts proceeds only for the units a folio held", () => {
    const s = emptySnapshot({
      instruments: [instrument(1)],
      txns: [txn(1, 1, "2024-01-01", 10, 1000, { folio: "F1" }), txn(1, 1, "2024-06-01", -15, -1800, { folio: "F1" })],
    });
    const [p] = buildPortfolio(s, null, AS_OF).positions;
    // 10 of the 15 units were held: 1,800 × 10/15.
    expect(p.flows).toEqual([
      { date: "2024-01-01", amount: -1000 },
      { date: "2024-06-01", amount: 1200 },
    ]);
    expect(p.shortUnits).toBe(5);
    expect(p.closed).toBe(true);
    // The sold-short slice has no cost and leaves realised gain alone: 1,200 − 1,000.
    expect(p.realized).toBeCloseTo(200, 9);
  });

  it.each([
    ["a share", "stock", true],
    ["a fund", "mf", false],
  ])("a price 5 days old is stale for %s (%s): %s; no day change either way", (_, kind, stale) => {
    const s = emptySnapshot({
      instruments: [instrument(1, { kind })],
      txns: [txn(1, 1, "2025-01-01", 10, 1000)],
      prices: [price(1, "2025-06-25", 110, 100)],
    });
    const [p] = buildPortfolio(s, null, AS_OF).positions;
    expect(p).toMatchObject({ stale, dayChange: 0, value: 1100 });
  });

  it("values a holding without a price at its cost, in the market value", () => {
    const s = emptySnapshot({ instruments: [instrument(1, { kind: "mf", symbol: null })], txns: [txn(1, 1, "2025-01-01", 10, 1000)] });
    const m = buildPortfolio(s, null, AS_OF);
    expect(m.positions[0]).toMatchObject({ noPrice: true, value: 1000 });
    expect(m.totals.marketValue).toBe(1000);
    expect(m.staleCount).toBe(1);
  });

  it("takes the previous close from the price before when the latest has none, within 5 days", () => {
    const s = (earlier: string) =>
      emptySnapshot({
        instruments: [instrument(1)],
        txns: [txn(1, 1, "2025-01-01", 10, 1000)],
        prices: [price(1, earlier, 100), price(1, "2025-06-27", 104)],
      });
    expect(buildPortfolio(s("2025-06-22"), null, AS_OF).positions[0].dayChange).toBe(40);
    expect(buildPortfolio(s("2025-06-21"), null, AS_OF).positions[0].dayChange).toBe(0);
  });

  // The latest close 110 on the as-of day, 100 the close before; 10 units held since January.
  const HELD = txn(1, 1, "2025-01-01", 10, 1000);
  it.each<[string, TxnRow[], string, number]>([
    ["held since before the previous close", [HELD], AS_OF, 100],
    ["bought today at today's price", [txn(1, 1, AS_OF, 10, 1100)], AS_OF, 0],
    ["bought today below today's price: the move since buying", [txn(1, 1, AS_OF, 10, 1050)], AS_OF, 50],
    ["held, and as many bought today at today's price", [HELD, txn(1, 1, AS_OF, 10, 1100)], AS_OF, 100],
    ["bought after the latest close", [txn(1, 1, AS_OF, 10, 1000)], "2025-06-27", 0],
    ["held, with bonus units on the close's day", [HELD, txn(1, 1, AS_OF, 10, 0, { type: "bonus" })], AS_OF, 200],
    ["a statement's opening balance dated today", [txn(1, 1, AS_OF, 10, 800, { type: "opening" })], AS_OF, 100],
  ])("day change of units %s", (_, txns, closeDate, day) => {
    const m = buildPortfolio(emptySnapshot({ instruments: [instrument(1)], txns, prices: [price(1, closeDate, 110, 100)] }), null, AS_OF);
    expect(m.positions[0].dayChange).toBeCloseTo(day, 9);
    expect(m.totals.dayChange).toBeCloseTo(day, 9);
    expect(m.dayByBucket[m.positions[0].bucket]).toBeCloseTo(day, 9);
  });

  it("a holding bought today gains nothing today and shows no gain", () => {
    const m = buildPortfolio(emptySnapshot({ instruments: [instrument(1)], txns: [txn(1, 1, AS_OF, 10, 1100)], prices: [price(1, AS_OF, 110, 100)] }), null, AS_OF);
    expect(m.positions[0]).toMatchObject({ dayChange: 0, value: 1100, invested: 1100 });
  });

  it("asks for a demerged company's shares until the prompt is answered", () => {
    const tata = instrument(1, { name: "Tata Motors Ltd", isin: "INE155A01022", symbol: "TATAMOTORS.NS" });
    const s = emptySnapshot({ instruments: [tata], txns: [txn(1, 2, "2025-01-10", 1200, 900000)], prices: [price(1, "2025-06-27", 700)] });
    const check = buildPortfolio(s, null, "2025-11-20").checks.find((c) => c.id.startsWith("demerger-"));
    expect(check).toEqual({
      id: "demerger-1:2",
      label: "Tata Motors Ltd demerged: add your TMCV shares",
      detail: "1,200 shares · from 14 Oct 2025",
      done: false,
      to: "/investments/1-2",
    });
    s.settings.demergers_dismissed = JSON.stringify(["tata-motors-2025|1|2"]);
    expect(buildPortfolio(s, null, "2025-11-20").checks.some((c) => c.id.startsWith("demerger-"))).toBe(false);
  });
});

describe("assets and totals", () => {
  it("counts assets without a member for the family only", () => {
    const s = emptySnapshot({ assets: [asset(1, "savings", { balance: 50000 }, { member_id: null }), asset(2, "savings", { balance: 1000 })] });
    expect(buildPortfolio(s, null, AS_OF).totals.assets).toBe(51000);
    expect(buildPortfolio(s, 1, AS_OF).totals.assets).toBe(1000);
  });

  it("converts foreign assets at today's rate, and marks the currency only for open ones", () => {
    const fx = [{ currency: "USD", rate_to_inr: 80, date: "2025-06-30" }];
    const s = emptySnapshot({ fx, assets: [asset(1, "other_asset", { current_value: 100 }, { currency: "USD" }), asset(2, "savings", { balance: 10 }, { currency: "USD" })] });
    expect(buildPortfolio(s, null, AS_OF).totals.assets).toBe(8000 + 800);
    const none = buildPortfolio({ ...s, fx: [], assets: [...s.assets, asset(3, "other_asset", { current_value: 5 }, { currency: "EUR", is_closed: 1 })] }, null, AS_OF);
    expect(none.totals.assets).toBe(0);
    expect(none.missingFx).toEqual(["USD"]);
  });

  it("reads unreadable asset data as empty and sends closed assets apart", () => {
    const s = emptySnapshot({ assets: [asset(1, "savings", {}, { data: "{not json" }), asset(2, "savings", { balance: 5 }, { is_closed: 1 }), asset(3, "yacht", {})] });
    const m = buildPortfolio(s, null, AS_OF);
    expect(m.manual.map((r) => [r.asset.id, r.value])).toEqual([[1, 0]]);
    expect(m.closedManual.map((r) => r.asset.id)).toEqual([2]);
  });

  it("moves gold rows with the dollar quote for the day", () => {
    const settings = { gold_usd_oz: "2000", gold_usd_oz_prev: "1900", gold_date: "2025-06-28" };
    const s = emptySnapshot({ settings, fx: [{ currency: "USD", rate_to_inr: 80, date: AS_OF }], assets: [asset(1, "gold", { grams: 10, karat: "24" })] });
    const m = buildPortfolio(s, null, AS_OF);
    // 2,000 × 80 × 1.06 / 31.1034768 a gram; the day moved it by 1 − 1,900/2,000 = 5 %.
    const perGram = (2000 * 80 * 1.06) / 31.1034768;
    expect(m.goldPerGram).toBeCloseTo(perGram, 9);
    expect(m.dayByBucket.gold).toBeCloseTo(10 * perGram * 0.05, 6);
    expect(buildPortfolio({ ...s, settings: { ...settings, gold_override_per_gram: "7000" } }, null, AS_OF).dayByBucket.gold).toBeUndefined();
  });
});

describe("one model per ledger read", () => {
  it("hands every caller of the same read, member and date the same model", () => {
    const s = emptySnapshot({ assets: [asset(1, "savings", { balance: 1000 })] });
    expect(buildPortfolio(s, null, AS_OF)).toBe(buildPortfolio(s, null, AS_OF));
    expect(buildPortfolio(s, 1, AS_OF)).not.toBe(buildPortfolio(s, null, AS_OF));
    expect(buildPortfolio(s, null, "2025-07-01")).not.toBe(buildPortfolio(s, null, AS_OF));
  });

  it.each<[string, (s: ReturnType<typeof emptySnapshot>) => void, number]>([
    ["a row added to a list", (s) => s.assets.push(asset(2, "savings", { balance: 500 })), 1500],
    ["a list replaced", (s) => (s.assets = [asset(3, "savings", { balance: 70 })]), 70],
    ["a setting added", (s) => (s.settings.gold_override_per_gram = "7000"), 1000 + 7000],
  ])("builds again after %s in place", (_, change, assets) => {
    const s = emptySnapshot({ assets: [asset(1, "savings", { balance: 1000 }), asset(4, "gold", { grams: 1, karat: "24" })] });
    buildPortfolio(s, null, AS_OF);
    change(s);
    expect(buildPortfolio(s, null, AS_OF).totals.assets).toBe(assets);
  });
});

describe("transactions grouped by holding", () => {
  // Most of a large ledger's rows: too many to group in one step.
  // Listed with later ids first, so each group has to be put in order.
  const txns = Array.from({ length: 5000 }, (_, i) => txn(1 + (i % 3), 1 + (i % 2), `2024-${String(1 + (i % 12)).padStart(2, "0")}-01`, 1, 100, { id: 5000 - i }));
  const steps = (s: Generator<void, Map<string, TxnRow[]>, void>) => {
    let n = 0;
    for (;;) {
      const r = s.next();
      if (r.done) return { n, groups: r.value };
      n++;
    }
  };

  it("groups in several steps, each group in date then id order, and hands back the same groups after", () => {
    const first = steps(groupSteps(txns));
    expect(first.n).toBeGreaterThan(2);
    expect([...first.groups.keys()].sort()).toEqual(["1:1", "1:2", "2:1", "2:2", "3:1", "3:2"]);
    for (const list of first.groups.values()) {
      expect(list.every((t, i) => i === 0 || t.date > list[i - 1].date || (t.date === list[i - 1].date && t.id > list[i - 1].id))).toBe(true);
    }
    expect(first.groups.get("1:1")!.length + first.groups.get("1:2")!.length).toBe(1667);
    const again = steps(groupSteps(txns));
    expect(again).toEqual({ n: 0, groups: first.groups });
    expect(again.groups).toBe(first.groups);
  });

  it("keeps nothing of a grouping left half done", () => {
    const list = txns.slice(0, 4000);
    const half = groupSteps(list);
    half.next();
    expect(steps(groupSteps(list)).n).toBeGreaterThan(0);
  });
});

describe("asset values worked out ahead of the model", () => {
  const fx = [{ currency: "USD", rate_to_inr: 80, date: AS_OF }];
  const ledger = () =>
    emptySnapshot({
      fx,
      settings: { gold_usd_oz: "2000" },
      assets: [
        asset(1, "savings", { balance: 1000 }),
        asset(2, "fd", { principal: 100000, rate: 7.1, start: "2024-01-15", maturity: "2027-01-15", compounding: "quarterly", payout: "cumulative" }, { member_id: 2 }),
        asset(3, "other_asset", { current_value: 100 }, { currency: "USD" }),
        asset(4, "gold", { grams: 1, karat: "24" }),
        asset(5, "other_asset", { current_value: 5 }, { currency: "EUR" }),
      ],
    });

  it("give the model of the family and of a member the figures it would work out itself", async () => {
    const fresh = ledger();
    const warmed = ledger();
    await warmAssetValues(warmed, AS_OF);
    for (const member of [null, 2]) expect(buildPortfolio(warmed, member, AS_OF)).toEqual(buildPortfolio(fresh, member, AS_OF));
    expect(buildPortfolio(warmed, 2, AS_OF).totals.assets).toBeGreaterThan(100000);
  });

  it.each<[string, (s: ReturnType<typeof emptySnapshot>) => void, string]>([
    ["a setting added in place", (s) => (s.settings.gold_override_per_gram = "7000"), AS_OF],
    ["a rate added in place", (s) => s.fx.push({ currency: "EUR", rate_to_inr: 90, date: AS_OF }), AS_OF],
    ["on another date", () => undefined, "2025-07-31"],
  ])("are worked out again %s", async (_, change, date) => {
    const fresh = ledger();
    const warmed = ledger();
    await warmAssetValues(warmed, AS_OF);
    change(fresh);
    change(warmed);
    expect(buildPortfolio(warmed, null, date).totals).toEqual(buildPortfolio(fresh, null, date).totals);
  });
});

describe("gold price and stored texts", () => {
  const usd = (c: string) => (c === "USD" ? 80 : Number.NaN);
  it.each([
    [{ gold_override_per_gram: "7000", gold_usd_oz: "2000" }, 7000],
    [{ gold_usd_oz: "2000", gold_premium_pct: "0" }, (2000 * 80) / 31.1034768],
    [{ gold_usd_oz: "2000", gold_premium_pct: "" }, (2000 * 80 * 1.06) / 31.1034768],
    [{}, null],
  ])("%j gives %s a gram", (settings, expected) => {
    const v = goldPricePerGram(settings, usd);
    if (expected === null) expect(v).toBeNull();
    else expect(v).toBeCloseTo(expected, 9);
  });

  it("reads the refresh failures leniently", () => {
    expect(refreshIssues('{"holdings":2,"sources":1}')).toEqual({ holdings: 2, sources: 1 });
    expect(refreshIssues("{oops")).toBeNull();
    expect(refreshIssues(null)).toBeNull();
  });
});

describe("the price refresh's status on a model built before it", () => {
  const KEYS = ["prices_updated_at", "prices_refresh_failed", "market_indicators"];
  const raw = emptySnapshot({
    instruments: [instrument(1, { symbol: "EXAMPLE.NS" })],
    txns: [txn(1, 1, "2025-01-10", 10, 1000)],
    prices: [price(1, "2025-06-30", 120)],
    settings: { family_name: "Rao", prices_updated_at: "2025-06-30T04:00:00.000Z", prices_refresh_failed: '{"holdings":1,"sources":1}' },
  });
  const loaded = { raw, p: buildPortfolio(raw, null, AS_OF) };

  it("is the same load when the settings stand as they were read", () => {
    expect(withPriceStatus(loaded, KEYS, { prices_updated_at: "2025-06-30T04:00:00.000Z", prices_refresh_failed: '{"holdings":1,"sources":1}' })).toBe(loaded);
  });

  it("shows a later run everywhere the model shows it, and nothing else moves", () => {
    const later = withPriceStatus(loaded, KEYS, { prices_updated_at: "2025-06-30T09:30:00.000Z", market_indicators: "{}" });
    expect(later.p.pricesUpdatedAt).toBe("2025-06-30T09:30:00.000Z");
    expect(later.p.refreshIssues).toBeNull();
    expect(later.p.checks.find((c) => c.id === "prices")?.detail).toBe("Updated 2025-06-30 09:30");
    expect(later.raw.settings).toEqual({ family_name: "Rao", prices_updated_at: "2025-06-30T09:30:00.000Z", market_indicators: "{}" });
    // What the status does not touch is shared, not copied.
    expect(later.p.positions).toBe(loaded.p.positions);
    expect(later.p.totals).toBe(loaded.p.totals);
    expect(later.raw.txns).toBe(raw.txns);
    expect(loaded.p.pricesUpdatedAt).toBe("2025-06-30T04:00:00.000Z");
    expect(raw.settings.prices_updated_at).toBe("2025-06-30T04:00:00.000Z");
  });
});
