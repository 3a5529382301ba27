import { cashLedger, summarizeLedger } from "@/engines/cashLedger";
import { growthTracks, monthlySeries, tracksXirr, withLiabilities, yearRows, type Track } from "@/engines/growth";
import { buildPortfolio, buildPortfolioInSlices, memberTotals } from "@/engines/portfolio";
import { generateLargeLedger } from "@/test/portfolioBench";
import { AS_OF, seedFamily } from "@/test/familyLedger";
import { haveSchema, openLedger, sqlHandlers, withLedger } from "@/test/fakeShell";
import { growthTracksOf, loadCashSources, loadGrowthTracks, loadHistoryParts, loadLedgerSnapshot, loadPortfolio } from "./portfolio";

// XIRR is checked by its definition: the flows discounted at the rate sum to nothing.
const npv = (flows: Array<[string, number]>, r: number) => {
  const t0 = Date.parse(flows[0][0]);
  return flows.reduce((s, [d, a]) => s + a / (1 + r) ** ((Date.parse(d) - t0) / 86_400_000 / 365), 0);
};

describe.skipIf(!haveSchema)("the family's portfolio from the ledger schema", () => {
  const ledger = withLedger();
  beforeEach(() => seedFamily(ledger.db));

  it("values every holding, the totals, the allocation and each member's share", async () => {
    const p = buildPortfolio(await loadLedgerSnapshot(), null, AS_OF);
    const pos = (id: number) => p.positions.find((x) => x.instrument.id === id)!;

    // Fund: 1,000 + 6 × 500 = 4,000 units; cost 10,000 + 6 × 6,000 = 46,000; at 15 → 60,000;
    // day change 4,000 × (15 − 14.5) = 2,000 (price three days old).
    expect(pos(1)).toMatchObject({ key: "1:1", units: 4000, invested: 46000, value: 60000, dayChange: 2000, stale: false, bucket: "mf_equity", folio: "F1" });
    // Share: 100 + 100 (split, no cost) − 50 sold FIFO from the first lot (cost 1,000 each).
    // Open: 50 at 50,000 + 100 at 0 → 150 units, 50,000 invested; 150 × 650 = 97,500; day 150 × 10 = 1,500.
    // Realised: 30,000 − 50,000 + 2,000 dividend = −18,000.
    expect(pos(2)).toMatchObject({ units: 150, invested: 50000, value: 97500, dayChange: 1500, realized: -18000, dividends: 2000, proceeds: 30000 });
    // Share flows −1,00,000 (30 Jun 24), +2,000 (31 Dec), +30,000 (31 Mar 25), +97,500 today: 31.94 % a year.
    expect(pos(2).xirr).toBeCloseTo(0.319412, 5);
    expect(npv([["2024-06-30", -100000], ["2024-12-31", 2000], ["2025-03-31", 30000], ["2025-06-30", 97500]], pos(2).xirr!)).toBeCloseTo(0, 4);
    expect(pos(1).xirr).toBeCloseTo(0.756888, 5);

    const row = (id: number) => p.manual.find((r) => r.asset.id === id)!;
    // FD: three quarters at 1.75 % then 90 days simple: 1,00,000 × 1.0175³ × (1 + 0.07 × 90/365) = 1,07,160.65.
    expect(row(1).value).toBeCloseTo(107160.65, 2);
    // Monthly-payout FD is worth its principal; PPF: 31 Mar balance plus two months' accrual 5,00,000 × 7.1 % / 12 × 2.
    expect(row(2).value).toBe(120000);
    expect(row(3)).toMatchObject({ invested: 300000, estimated: true });
    expect(row(3).value).toBeCloseTo(505916.67, 2);
    expect(row(4)).toMatchObject({ value: 8000000, invested: 5000000, bucket: "real_estate" });
    expect(row(5)).toMatchObject({ value: 3200000, liability: true });

    // Assets 60,000 + 97,500 + 1,07,160.65 + 1,20,000 + 5,05,916.67 + 80,00,000 = 88,90,577.32; owed 32,00,000.
    expect(p.totals.assets).toBeCloseTo(8890577.32, 2);
    expect(p.totals.liabilities).toBe(3200000);
    expect(p.totals.netWorth).toBeCloseTo(5690577.32, 2);
    // Invested 46,000 + 50,000 + 1,00,000 + 1,20,000 + 3,00,000 + 50,00,000.
    expect(p.totals).toMatchObject({ invested: 5616000, marketValue: 157500, marketInvested: 96000, dayChange: 3500, lifeCover: 10000000, lifePolicies: 1 });
    expect(p.totals.xirr).toBeCloseTo(0.389289, 5);

    expect(p.allocation.map((a) => [a.key, Math.round(a.value * 100) / 100])).toEqual([
      ["real_estate", 8000000],
      ["retirement", 505916.67],
      ["fixed", 227160.65],
      ["stocks", 97500],
      ["mf_equity", 60000],
    ]);
    expect(p.allocation[0].pct).toBeCloseTo(8000000 / 8890577.32, 8);
    // Ravi 60,000 + 1,07,160.65 + 5,05,916.67 + 80,00,000 − 32,00,000; Meera 97,500 + 1,20,000.
    expect(p.byMember.map((m) => [m.member.name, Math.round(m.net * 100) / 100])).toEqual([
      ["Ravi", 5473077.32],
      ["Meera", 217500],
    ]);
    expect(p.byMember[1].pct).toBeCloseTo(217500 / 5690577.32, 8);
  });

  it("for one member leaves out the others' holdings", async () => {
    const p = buildPortfolio(await loadLedgerSnapshot(), 2, AS_OF);
    expect(p.positions.map((x) => x.key)).toEqual(["2:2"]);
    expect(p.manual.map((r) => r.asset.id)).toEqual([2]);
    expect(p.totals).toMatchObject({ assets: 217500, liabilities: 0, netWorth: 217500 });
    expect(p.byMember).toEqual([]);
  });

  it("lists the next 90 days and the checks; the CAS check ignores NPS and deposit-list imports", async () => {
    const p = buildPortfolio(await loadLedgerSnapshot(), null, AS_OF);
    expect(p.events.map((e) => [e.date, e.title, e.detail, e.kind, e.amount === null ? null : Math.round(e.amount * 100) / 100])).toEqual([
      ["2025-05-15", "Car insurance expired", "Ravi · in vault", "expiry", null],
      // At maturity the four quarters are complete: 1,00,000 × 1.0175⁴.
      ["2025-07-01", "HDFC Bank FD ··6789 matures", "Ravi · FD", "maturity", 107185.9],
      // EMI of 40 L at 8.5 % over 240 months: P·r(1+r)ⁿ / ((1+r)ⁿ − 1), r = 0.085/12.
      ["2025-07-15", "EMI: Home loan", "Ravi · SBI", "emi", 34712.93],
      ["2025-08-01", "Passport expires", "Meera · in vault", "expiry", null],
      ["2025-09-10", "Premium due: Term plan", "Ravi · HDFC Life", "premium", 6000],
    ]);
    expect(p.events[1].to).toBe("/fixed/1");

    expect(p.checks.map((c) => [c.id, c.label, c.detail, c.done])).toEqual([
      ["nominees", "1 holding has no nominee set", "PPF", false],
      ["balances", "Balances are current", "EPF, PPF, NPS and property values are recent", true],
      ["cas", "Import a fresh CAS statement", "Last import 1 Apr 2025", false],
      ["cover", "Life cover recorded", "₹1.00 Cr across policies", true],
      ["emergency", "Write the emergency sheet", "A letter on where everything is, if something happens", false],
      ["docs", "3 documents in the vault", "Encrypted on this device", true],
      ["backup", "Backed up this month", "Last backup 20 Jun 2025", true],
      ["prices", "Prices are up to date", "Updated 2025-06-30 04:00", true],
    ]);
    expect(p.completeness).toBe(5 / 8);
    // Against the latest snapshot at least 30 days old (31 May: 88 L − 32.3 L).
    expect(p.change!.since).toBe("2025-05-31");
    expect(p.change!.days).toBe(30);
    expect(p.change!.delta).toBeCloseTo(5690577.32 - 5570000, 2);
  });

  it("writes one snapshot a day for the family and each member, replacing it on the next load", async () => {
    const db = ledger.db;
    const count = () => (db.prepare("SELECT count(*) AS n FROM snapshots WHERE date = ?").get(AS_OF) as { n: number }).n;
    await loadPortfolio(null, AS_OF);
    await loadPortfolio(null, AS_OF);
    await loadPortfolio(2, AS_OF);
    expect(count()).toBe(3);
    const rows = db.prepare("SELECT member_id, assets, liabilities, invested FROM snapshots WHERE date = ? ORDER BY member_id").all(AS_OF) as Array<Record<string, number>>;
    expect(rows.map((r) => r.member_id)).toEqual([0, 1, 2]);
    expect(rows[0].assets).toBeCloseTo(8890577.32, 2);
    expect(rows[2]).toEqual({ member_id: 2, assets: 217500, liabilities: 0, invested: 2 * 0 + 50000 + 120000 });
  });

  describe("on a large ledger", () => {
    // Hundreds of holdings per member, deposits, loans and properties: any change in the order
    // of the sums would show in the last digits.
    const TODAY = "2025-12-10";
    let large: ReturnType<typeof openLedger>;
    beforeAll(() => {
      large = openLedger();
      generateLargeLedger(large);
    });
    afterAll(() => large.close());
    beforeEach(() => {
      ledger.shell.handlers = { ...sqlHandlers(large) };
    });

    it("writes each member's figures as that member's own model has them, to the last digit", async () => {
      const raw = await loadLedgerSnapshot();
      const family = buildPortfolio(raw, null, TODAY);
      for (const m of raw.members) {
        const own = buildPortfolio(raw, m.id, TODAY).totals;
        expect(memberTotals(family, m.id)).toEqual({ assets: own.assets, liabilities: own.liabilities, invested: own.invested });
      }
    });

    it("builds in slices the same model and tracks as at once", async () => {
      const [raw, parts] = await Promise.all([loadLedgerSnapshot(), loadHistoryParts()]);
      const copy = structuredClone(raw);
      const sliced = await growthTracksOf(raw, parts, null, TODAY);
      const model = await buildPortfolioInSlices(raw, null, TODAY);
      expect(model).toEqual(buildPortfolio(copy, null, TODAY));
      const atOnce = growthTracks(copy, parts.history, null, TODAY, parts.properties);
      expect(sliced.tracks.map((t) => t.key)).toEqual(atOnce.map((t) => t.key));
      for (const date of ["2008-03-31", "2019-07-15", "2025-11-30", TODAY]) {
        expect(sliced.tracks.map((t) => t.value(date))).toEqual(atOnce.map((t) => t.value(date)));
      }
    });
  });

  it("writes no snapshot when the family owns and owes nothing", async () => {
    const empty = openLedger();
    empty.prepare("INSERT INTO members(name) VALUES ('Asha')").run();
    ledger.shell.handlers = { ...sqlHandlers(empty) };
    await loadPortfolio(null, AS_OF);
    expect((empty.prepare("SELECT count(*) AS n FROM snapshots").get() as { n: number }).n).toBe(0);
    empty.close();
  });

  describe("growth tracks", () => {
    let tracks: Track[];
    const track = (key: string) => tracks.find((t) => t.key === key)!;
    beforeEach(async () => {
      tracks = (await loadGrowthTracks(null, AS_OF)).tracks;
    });

    it("values each kind on past dates with its money", () => {
      const fund = track("1:1");
      expect(fund.estimated).toBe(false);
      // Before the first history point the trade prices (12 on 1 Mar and 1 Apr) hold: 2,500 units × 12.
      expect(fund.value("2025-03-15")).toBe(30000);
      // After the last month end (14 on 31 May) and before the latest close (15 on 27 Jun): 14 + 13/27.
      expect(fund.value("2025-06-13")).toBeCloseTo(4000 * (14 + 13 / 27), 6);
      expect(fund.priceDate!("2025-06-13")).toBe("2025-05-31");
      expect(fund.value(AS_OF)).toBe(60000);
      expect(fund.money.reduce((s, m) => s + m.amount, 0)).toBe(46000);

      // The share has no history: estimated from its trades, the dividend and the sale taken out.
      const share = track("2:2");
      expect(share.estimated).toBe(true);
      expect(share.money.map((m) => m.amount)).toEqual([100000, -2000, -30000]);
      expect(share.capital.map((m) => m.amount)).toEqual([100000, -30000]);

      expect(track("a1").value(AS_OF)).toBeCloseTo(107160.65, 2);
      expect(track("a1").money).toEqual([{ date: "2024-07-01", amount: 100000 }]);

      // PPF: 5,00,000 on 31 Mar 2025 with 3,00,000 put in since 1 Apr 2015: ten yearly 30,000.
      const ppf = track("a3");
      expect(ppf.value("2025-03-31")).toBe(500000);
      expect(ppf.money).toHaveLength(10);
      expect(ppf.money[0]).toEqual({ date: "2015-04-01", amount: 30000 });
      // The day before, the contributions compounded at the solved rate fall just short of it.
      expect(Math.abs(ppf.value("2025-03-30") / 500000 - 1)).toBeLessThan(0.001);

      const flat = track("a4");
      expect(flat.value("2025-03-31")).toBe(8000000);
      expect(flat.value("2019-12-31")).toBe(0);
      expect(flat.cash).toEqual([{ date: "2020-01-15", amount: 5000000 }]);
      // Rent received comes out of the property's money, never its cash.
      expect(flat.money.filter((m) => m.amount < 0).length).toBeGreaterThan(0);

      // The loan's balance after its 65th EMI: P(1+r)⁶⁵ − EMI((1+r)⁶⁵ − 1)/r.
      const loan = track("a5");
      expect(loan.liability).toBe(true);
      expect(loan.value("2025-06-15")).toBeCloseTo(3475674.45, 1);
      expect(loan.value(AS_OF)).toBe(3200000);
      expect(loan.money.map((m) => m.amount)).toEqual([4000000]);
    });

    it("gives yearly rows from the first money and month-end series", () => {
      const owned = tracks.filter((t) => !t.liability);
      const rows = withLiabilities(yearRows(owned, "fy", AS_OF), tracks.filter((t) => t.liability));
      expect(rows.map((r) => r.label)).toEqual([
        "FY 2015-16", "FY 2016-17", "FY 2017-18", "FY 2018-19", "FY 2019-20", "FY 2020-21",
        "FY 2021-22", "FY 2022-23", "FY 2023-24", "FY 2024-25", "FY 2025-26",
      ]);
      const last = rows[rows.length - 1];
      expect(last).toMatchObject({ a: "2025-03-31", b: AS_OF, partial: true, owedEnd: 3200000 });
      expect(last.nwEnd).toBeCloseTo(last.end - 3200000, 6);
      expect(last.saved).toBeCloseTo(last.netIn - last.borrowed + last.repaid, 6);
      expect(rows[0].partial).toBe(false);

      const series = monthlySeries(tracks, "2025-01-10", AS_OF);
      expect(series.map((s) => s.date)).toEqual(["2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31", AS_OF]);
      // Invested moves by the money of each month: in February the fund's 6,000 in, the FD's
      // 794.70 payout and the flat's 25,000 rent out.
      expect(series[1].invested - series[0].invested).toBeCloseTo(6000 - 794.7 - 25000, 1);
      expect(series[5].liabilities).toBe(3200000);
      expect(tracksXirr(owned, AS_OF)).not.toBeNull();
    });
  });

  it("builds a month with salary, an EMI, an SIP instalment, a premium and an FD payout, and projects the next", async () => {
    const asOf = "2025-07-10";
    const [{ tracks }, s] = await Promise.all([loadGrowthTracks(null, asOf), loadCashSources(null)]);
    const months = cashLedger({
      tracks,
      incomes: s.incomes,
      holdings: s.holdings,
      months: ["2025-06", "2025-07", "2025-08", "2025-09"],
      asOf,
      payroll: s.payroll,
      sips: s.sips,
    });
    const [jun, jul, aug, sep] = months;
    // June: salary 1,50,000 + rent 25,000 + the FD's payout 1,20,000 × (0.08/12)/(1 + 0.08/12) = 794.70,
    // income the deposit paid out rather than money taken out of it; SIP 6,000; EMI #65 (interest
    // 24,690.35, principal 10,022.58); premium 6,000.
    expect(jun).toMatchObject({ sip: 6000, lump: 0, premiums: 6000, loanTaken: 0, takenOut: 0, projected: false, partial: false });
    expect(jun.income).toBeCloseTo(175794.7, 2);
    expect(jun.emiInterest).toBeCloseTo(24690.35, 2);
    expect(jun.emiPrincipal).toBeCloseTo(10022.58, 2);
    // Spent = 1,75,794.70 − 6,000 − 34,712.93 − 6,000.
    expect(jun.spent).toBeCloseTo(129081.77, 2);
    expect(jun.fromOther).toBe(0);
    expect(jun.saved).toBeCloseTo(6000 + 10022.58, 1);
    expect(jun.items.map((i) => i.kind).sort()).toEqual(["emi", "income", "income", "income", "loan", "premium", "sip"]);
    expect(jun.incomeItems.find((i) => i.label.startsWith("Interest · "))?.amount).toBeCloseTo(794.7, 2);

    expect(jul).toMatchObject({ partial: true, b: asOf, projected: false });

    // Only June is a complete month with income, so spending comes from a fresh January–June ledger:
    // Jan 14,287.07 (the new FD is a lump sum), Feb/Apr/May 1,35,081.77, Mar 1,59,081.77 (sale,
    // premium), Jun 1,29,081.77 → median 1,35,081.77, capped by what August leaves after dues.
    expect(aug).toMatchObject({ projected: true, income: 175000, sip: 6000, premiums: 0, takenOut: 0 });
    expect(aug.spent).toBeCloseTo(175000 - 34712.93 - 6000, 2);
    expect(sep.premiums).toBe(6000);
    expect(sep.spent).toBeCloseTo(175000 - 34712.93 - 6000 - 6000, 2);

    const sum = summarizeLedger(months);
    expect(sum.income).toBeCloseTo(350794.7, 2);
    expect(sum.projected!.income).toBeCloseTo(700794.7, 2);
  });
});
