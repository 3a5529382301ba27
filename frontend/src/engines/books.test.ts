import { asset, emptySnapshot, instrument, txn } from "@/test/ledgerSnapshot";
import { entry } from "@/test/propertyEntries";
import { periodBooks } from "./books";
import { cashLedger, yearMonths } from "./cashLedger";
import { addDays, addMonths } from "./dates";
import { growBalance } from "./deposits";
import { growthTracks, monthRows, tracksXirr, type Track } from "./growth";
import { parseIncome } from "./income";
import { loanSchedule, outstandingOn } from "./loans/schedule";
import { buildPortfolio, type LedgerSnapshot } from "./portfolio";
import type { PropertyParts } from "./property";
import { periodReturn, type PeriodReturn } from "./xirr";

const AS_OF = "2026-12-17";

/** A small seeded generator, so every family is the same on every run. */
function random(seed: number) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, int: (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1)), pick: <T,>(xs: readonly T[]) => xs[Math.floor(next() * xs.length)] };
}

const monthEnd = (month: string) => addDays(addMonths(`${month}-01`, 1), -1);
const day = (month: string, d: number) => `${month}-${String(d).padStart(2, "0")}`;

interface Family {
  snapshot: LedgerSnapshot;
  history: Record<string, Array<{ date: string; value: number }>>;
  properties: Map<number, PropertyParts>;
  rent: ReturnType<typeof parseIncome>;
  bought: string;
  typed: number;
}

/**
 * A family typed as people do: a fund bought monthly with a dividend paid out, a share bought and
 * partly sold, a cumulative deposit and one paying its interest out, PPF and EPF from typed balances,
 * a bank balance, a car loan whose typed outstanding is below its schedule and that was prepaid, and
 * a let-out flat bought with a home loan whose first EMI came two months later.
 */
function family(seed: number): Family {
  const r = random(seed);
  const start = `20${r.int(21, 23)}-0${r.int(4, 9)}`;
  const months: string[] = [];
  for (let m = start; m <= AS_OF.slice(0, 7); m = addMonths(`${m}-01`, 1).slice(0, 7)) months.push(m);
  const sip = r.int(5, 30) * 1000;
  let nav = 40 + r.int(0, 20);
  const fundHistory: Array<{ date: string; value: number }> = [];
  const txns = [];
  for (const m of months) {
    const price = nav;
    txns.push(txn(1, 1, day(m, 5), sip / price, sip, { type: "sip" }));
    nav = Math.max(5, nav * (1 + (r.next() - 0.45) * 0.08));
    if (monthEnd(m) < AS_OF) fundHistory.push({ date: monthEnd(m), value: nav });
  }
  const dividendMonth = r.pick(months.slice(2, -1));
  txns.push(txn(1, 1, day(dividendMonth, 20), 0, -r.int(500, 3000), { type: "dividend" }));
  const shareBuy = months[r.int(0, 3)];
  txns.push(txn(2, 2, day(shareBuy, 12), 100, 100 * 800));
  const shareSell = r.pick(months.slice(6, -2));
  txns.push(txn(2, 2, day(shareSell, 18), -40, -40 * 950));

  const bought = day(r.pick(months.slice(3, -4)), r.int(1, 25));
  const price = r.int(40, 90) * 100_000;
  const loanAmount = Math.round(price * 0.75);
  const firstEmi = addMonths(bought, 2);
  const rent = parseIncome({ id: 1, member_id: 2, kind: "rent", name: "Flat rent", amount: r.int(15, 35) * 1000, frequency: "monthly", start: addMonths(bought, 1), end_date: null, data: JSON.stringify({ property_id: 7 }) });
  const carStart = `2024-0${r.int(1, 9)}-10`;
  const car = { kind: "Car loan", principal: 800_000, rate: 9, months: 60, start: carStart, disbursed_on: addMonths(carStart, -1), prepayments: [{ date: addMonths(carStart, r.int(6, 20)), amount: 200_000 }] };
  const scheduled = outstandingOn(car, AS_OF, "9999-12-31");
  const typed = Math.round(scheduled * (0.8 + 0.1 * r.next()));

  const snapshot = emptySnapshot({
    instruments: [instrument(1, { kind: "mf", symbol: null, name: "Index fund" }), instrument(2, { name: "Share 2" })],
    txns,
    prices: [
      { instrument_id: 1, date: addDays(AS_OF, -1), close: nav, prev_close: nav, source: "test" },
      { instrument_id: 2, date: addDays(AS_OF, -1), close: 1000, prev_close: 990, source: "test" },
    ],
    assets: [
      asset(1, "fd", { principal: 200_000, rate: 7, start: `${start}-15`, maturity: addMonths(`${start}-15`, 60), compounding: "quarterly", payout: "cumulative" }),
      asset(2, "fd", { principal: 500_000, rate: 7.25, start: `${start}-20`, maturity: addMonths(`${start}-20`, 60), payout: "payout", payout_freq: "quarterly" }, { member_id: 2 }),
      asset(3, "ppf", { balance: r.int(3, 9) * 100_000, as_of: "2025-03-31", contributed: 200_000, opened: "2015-04-01" }),
      asset(4, "epf", { balance: r.int(5, 15) * 100_000, as_of: "2026-03-31" }, { member_id: 2 }),
      asset(5, "savings", { balance: r.int(1, 9) * 50_000, as_of: day(r.pick(months), 1) }, { created_at: `${AS_OF} 08:00:00` }),
      asset(6, "loan", { ...car, outstanding: typed }),
      asset(7, "real_estate", { purchase_price: price, purchase_date: bought, use: "let_out" }, { member_id: 2 }),
      asset(8, "loan", { kind: "Home loan", principal: loanAmount, rate: 8.5, months: 240, start: firstEmi, property_id: 7 }, { member_id: 2 }),
    ],
  });
  const properties = new Map<number, PropertyParts>([
    [7, { entries: [entry("purchase", bought, price, { asset_id: 7 }), entry("maintenance", addMonths(bought, 3), 12_000, { asset_id: 7, frequency: "yearly" })], values: [], loans: [], rents: [rent] }],
  ]);
  return { snapshot, history: { "i:1": fundHistory }, properties, rent, bought, typed };
}

const TERMS = ["start", "added", "withdrawn", "income", "adjusted", "growth", "end"] as const;
const close = (x: number, y: number) => expect(x).toBeCloseTo(y, 4);

/** Every term of one account against the same of another. */
function sameTerms(x: Pick<PeriodReturn, (typeof TERMS)[number]>, y: Pick<PeriodReturn, (typeof TERMS)[number]>) {
  for (const k of TERMS) close(x[k], y[k]);
}

function periods(first: string): Array<{ a: string; b: string; months: Array<{ a: string; b: string }> }> {
  const out = [];
  for (let y = Number(first.slice(0, 4)) - 1; `${y}-04-01` <= AS_OF; y++) {
    const months = yearMonths(y, "fy")
      .filter((m) => `${m}-01` <= AS_OF)
      .map((m) => ({ a: addDays(`${m}-01`, -1), b: monthEnd(m) < AS_OF ? monthEnd(m) : AS_OF }));
    if (months.length) out.push({ a: months[0].a, b: months[months.length - 1].b, months });
  }
  return out;
}

describe.each([11, 23, 37, 58, 91])("the books of family %i balance", (seed) => {
  const f = family(seed);
  const tracks = (member: number | null) => growthTracks(f.snapshot, f.history, member, AS_OF, f.properties);
  const all = tracks(null);
  const groups = (ts: Track[]) => {
    const by = new Map<string, Track[]>();
    const add = (k: string, t: Track) => by.set(k, [...(by.get(k) ?? []), t]);
    for (const t of ts) {
      add(`holding ${t.key}`, t);
      add(`class ${t.liability ? "loans" : t.bucket}`, t);
      add(`member ${t.memberId}${t.liability ? " loans" : ""}`, t);
    }
    return by;
  };
  const years = periods("2021-04-01");

  it("opening + put in − taken out − … + earned + corrections = closing, and months add up to their year, for every holding, class and member", () => {
    for (const [name, ts] of groups(all)) {
      for (const year of years) {
        const whole = periodReturn(ts, year.a, year.b);
        close(whole.start + whole.added - whole.withdrawn + whole.growth + whole.adjusted, whole.end);
        const parts = year.months.map((m) => periodReturn(ts, m.a, m.b));
        const summed = { ...whole };
        for (const k of ["added", "withdrawn", "income", "adjusted", "growth"] as const) summed[k] = parts.reduce((s, p) => s + p[k], 0);
        summed.start = parts[0].start;
        summed.end = parts[parts.length - 1].end;
        try {
          sameTerms(summed, whole);
        } catch (e) {
          throw new Error(`${name}, FY from ${year.a}: ${String(e)}`);
        }
      }
    }
  });

  it("the family's books are its members' books added up", () => {
    const views = [tracks(1), tracks(2)];
    for (const year of years) {
      for (const m of year.months) {
        const whole = periodBooks(all.filter((t) => !t.liability), all.filter((t) => t.liability), m.a, m.b);
        const members = views.map((ts) => periodBooks(ts.filter((t) => !t.liability), ts.filter((t) => t.liability), m.a, m.b));
        for (const k of ["nwStart", "nwEnd", "earned", "income", "borrowed", "repaid", "newMoney", "adjusted"] as const) close(members[0][k] + members[1][k], whole[k]);
        close(whole.nwEnd - whole.nwStart, whole.earned + whole.newMoney + whole.adjusted);
      }
    }
  });

  it("rent, paid-out interest and dividends are income, never money taken out; a bank balance never earns", () => {
    const byKey = new Map(all.map((t) => [t.key, t]));
    const flat = byKey.get("a7")!;
    const payout = byKey.get("a2")!;
    const savings = byKey.get("a5")!;
    const fund = byKey.get("1:1")!;
    let rent = 0;
    let interest = 0;
    for (const year of years) {
      for (const m of year.months) {
        const home = periodReturn([flat], m.a, m.b);
        expect(home.withdrawn).toBe(0);
        rent += home.income;
        const fd = periodReturn([payout], m.a, m.b);
        // Until it matures, the deposit only pays interest out.
        if (fd.end > 0) expect(fd.withdrawn).toBe(0);
        interest += fd.income;
        expect(Math.abs(periodReturn([savings], m.a, m.b).growth)).toBeLessThan(0.005);
        const own = periodReturn([fund], m.a, m.b);
        expect(own.withdrawn).toBe(0);
      }
    }
    // Rent received less the maintenance paid, and the deposit's interest: what the family was paid.
    const paid = flat.income!.filter((x) => x.date <= AS_OF).reduce((s, x) => s + x.amount, 0);
    close(rent, paid);
    expect(rent).toBeGreaterThan(0);
    expect(interest).toBeGreaterThan(0);
    close(interest, payout.income!.filter((x) => x.date > years[0].a && x.date <= AS_OF).reduce((s, x) => s + x.amount, 0));
  });

  it("a typed outstanding below the schedule is a correction today, and the month's repayment is its EMIs' principal", () => {
    const car = all.find((t) => t.key === "a6")!;
    const month = AS_OF.slice(0, 7);
    const a = addDays(`${month}-01`, -1);
    const books = periodBooks([], [car], a, AS_OF);
    const data = JSON.parse(String(f.snapshot.assets.find((x) => x.id === 6)!.data));
    const principal = loanSchedule(data)
      .filter((row) => row.date > a && row.date <= AS_OF)
      .reduce((s, row) => s + row.principal, 0);
    close(books.repaid, principal);
    close(books.loans.adjusted, f.typed - outstandingOn(data, AS_OF, "9999-12-31"));
    close(books.loans.end, f.typed);
    // Net worth rises by what was no longer owed: a correction, not money saved.
    expect(books.adjusted).toBeGreaterThan(0);
    close(books.newMoney, principal);
  });

  it("a flat and the loan that paid for it enter net worth on the same day", () => {
    const home = all.find((t) => t.key === "a8")!;
    const flat = all.find((t) => t.key === "a7")!;
    const before = addDays(f.bought, -1);
    expect(home.value(before)).toBe(0);
    expect(home.value(f.bought)).toBeGreaterThan(0);
    expect(home.money[0].date).toBe(f.bought);
    const nw = (d: string) => flat.value(d) - home.value(d);
    // Net worth moves by the buyer's own money, not by the whole price, and stays there until the first EMI.
    const own = flat.value(f.bought) - home.value(f.bought);
    close(nw(f.bought) - nw(before), own);
    close(nw(addMonths(f.bought, 1)), own + (flat.value(addMonths(f.bought, 1)) - flat.value(f.bought)));
  });

  it("this month's PPF earnings use one valuation at both ends: the portfolio model's on either date", () => {
    const ppf = all.find((t) => t.key === "a3")!;
    const a = addDays(`${AS_OF.slice(0, 7)}-01`, -1);
    const ppfValue = (date: string) => buildPortfolio(f.snapshot, null, date).manual.find((row) => row.asset.id === 3)!.value;
    close(ppf.value(a), ppfValue(a));
    close(ppf.value(AS_OF), ppfValue(AS_OF));
    const data = JSON.parse(String(f.snapshot.assets.find((x) => x.id === 3)!.data));
    close(periodReturn([ppf], a, AS_OF).growth, growBalance(data.balance, "2025-03-31", 0.071, AS_OF, "fy") - growBalance(data.balance, "2025-03-31", 0.071, a, "fy"));
  });

  it("the cash-flow ledger reads the same books: earned, from income, loan principal", () => {
    const assets = all.filter((t) => !t.liability);
    const loans = all.filter((t) => t.liability);
    const holdings = f.snapshot.assets
      .filter((x) => x.type === "loan")
      .map((x) => ({ id: x.id, type: x.type, name: x.name, data: JSON.parse(String(x.data)) as Record<string, unknown> }));
    const salary = parseIncome({ id: 2, member_id: 1, kind: "salary", name: "Salary", amount: 250_000, frequency: "monthly", start: "2020-01-01", end_date: null, data: "{}" });
    const incomes = [salary, f.rent];
    for (const year of years.slice(-3)) {
      const keys = year.months.map((m) => m.b.slice(0, 7));
      const ledger = cashLedger({ tracks: all, incomes, holdings, months: keys, asOf: AS_OF });
      const back = (Number(AS_OF.slice(0, 4)) - Number(keys[0].slice(0, 4))) * 12 + Number(AS_OF.slice(5, 7)) - Number(keys[0].slice(5, 7)) + 1;
      const rows = new Map(monthRows(assets, loans, back, AS_OF, new Map(ledger.map((m) => [m.key, m.fromOther]))).map((row) => [row.key, row]));
      for (const m of ledger) {
        const row = rows.get(m.key)!;
        close(m.growth!, row.earned);
        close(m.fromIncome, row.fromIncome);
        close(m.corrected, row.corrected);
        // Money taken out is capital only: no rent, no interest paid out, no dividend.
        const takenOut = assets.reduce((s, t) => s + periodReturn([t], m.a, m.b).withdrawn, 0);
        close(m.takenOut, takenOut);
        // The schedule's principal is the books' repayment, the typed outstanding's correction apart.
        close(m.emiPrincipal, row.repaid);
      }
    }
  });
});

describe("a bank balance", () => {
  it("is money put in when it first appears, so the family's XIRR is its deposit's, not growth from nothing", () => {
    const snapshot = emptySnapshot({
      assets: [
        asset(1, "savings", { balance: 900_000, as_of: "2026-11-01" }, { created_at: "2026-11-02 10:00:00" }),
        asset(2, "fd", { principal: 100_000, rate: 7, start: "2024-12-17", maturity: "2027-12-17", compounding: "quarterly", payout: "cumulative" }),
      ],
    });
    const tracks = growthTracks(snapshot, {}, null, AS_OF);
    const xirr = tracksXirr(tracks, AS_OF)!;
    expect(xirr).toBeGreaterThan(0);
    expect(xirr).toBeLessThan(0.0725);
    const savings = tracks.find((t) => t.key === "a1")!;
    expect(savings.value("2026-10-31")).toBe(0);
    expect(savings.money).toEqual([{ date: "2026-11-01", amount: 900_000 }]);
  });
});
