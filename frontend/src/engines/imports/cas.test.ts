import {
  cancelReversals,
  casSourceRef,
  casTxnType,
  detectCasFormat,
  NOT_A_CAS,
  openingRow,
  parseCas,
  schemeRefs,
  schemeRows,
  statementNumber,
} from "./cas";
import { CAMS_LINES, NSDL_LINES } from "./testLines";

describe("statement numbers and types", () => {
  it.each([
    ["1,234.50", 1234.5],
    ["(1,020.00)", -1020],
    ["-20.000", -20],
    [" 0.25 ", 0.25],
    ["abc", null],
  ])("%s reads %s", (text, want) => expect(statementNumber(text)).toBe(want));

  it.each([
    ["Switch In - From Beta", 5, "switch_in"],
    ["Switch Out - To Beta", -5, "switch_out"],
    ["IDCW Reinvestment", 2, "dividend_reinvest"],
    ["Bonus Allotment", 10, "bonus"],
    ["Redemption", -3, "sell"],
    ["Purchase reversal", -3, "sell"],
    ["Systematic Investment", 2, "sip"],
    ["SIP Purchase-BSE", 2, "sip"],
    ["Purchase", 2, "buy"],
  ])("%s (%s units) is %s", (d, u, t) => expect(casTxnType(d, u)).toBe(t));
});

describe("registrar statements", () => {
  const cas = parseCas(CAMS_LINES);
  const [alpha, beta] = cas.schemes;

  it("reads the investor, period, folio, nominees and scheme", () => {
    expect(cas.format).toBe("CAMS_KFIN");
    expect(cas.investor).toEqual({ name: "ASHA RAO", pan: "ABCPR1234K", email: "asha.rao@example.in" });
    expect(cas.period).toEqual({ from: "2024-04-01", to: "2025-03-31" });
    expect(alpha).toMatchObject({
      name: "Alpha Bluechip Fund - Direct Plan - Growth",
      isin: "INF846K01DP8",
      folio: "1234567/89",
      registrar: "KFINTECH",
      nominees: ["Ravi Rao", "Mira Rao"],
      openingUnits: 100,
      closingUnits: 288.378,
      nav: 55.1234,
      navDate: "2025-03-31",
      cost: 20000,
      value: 15896.33,
    });
    expect(beta).toMatchObject({ name: "Beta Liquid Fund Regular Growth", folio: "7654321", registrar: "CAMS", txns: [] });
  });

  it("reads each kind of row and drops a bonus line that does not add up", () => {
    expect(alpha.txns.map((t) => [t.date, t.type, t.amount, t.units, t.balance])).toEqual([
      ["2024-04-05", "sip", 5000, 98.039, 198.039],
      ["2024-04-05", "sip", 5000, 98.039, 296.078],
      ["2024-05-10", "bonus", 0, 10, 306.078],
      ["2024-06-20", "sell", -1020, -20, 286.078],
      ["2024-07-15", "dividend", -120.5, 0, null],
      ["2024-07-15", "dividend_reinvest", 120.5, 2.3, 288.378],
    ]);
  });

  it("warns about a mid-way start and units that do not add up", () => {
    expect(cas.warnings).toContain(
      'Alpha Bluechip Fund - Direct Plan - Growth: statement starts mid-way (opening 100.000 units). Download a "since inception" CAS for exact XIRR; cost is estimated.',
    );
    const broken = parseCas(CAMS_LINES.map((l) => l.replace("Closing Unit Balance: 288.378", "Closing Unit Balance: 300.000")));
    expect(broken.warnings).toContain(
      "Alpha Bluechip Fund - Direct Plan - Growth (1234567/89): transactions add up to 288.378 units but the statement says 300.000.",
    );
  });

  it("gives identical rows of one day their own references, the same on every reading", () => {
    const rows = schemeRows(alpha, cas.period, "2025-04-10");
    const refs = schemeRefs(alpha, rows);
    expect(new Set(refs).size).toBe(refs.length);
    expect(refs).toEqual(schemeRefs(alpha, schemeRows(parseCas(CAMS_LINES).schemes[0], cas.period, "2025-04-10")));
    expect(refs[1]).toBe(casSourceRef(alpha, rows[1], 0));
    expect(refs[2]).toBe(casSourceRef(alpha, rows[2], 1));
    expect(refs[1]).toMatch(/^cas:[0-9a-z]+$/);
  });

  it("refuses a file that is no statement", () => {
    expect(() => parseCas(["Hello", "World"])).toThrow(NOT_A_CAS);
  });
});

describe("depository statements", () => {
  const cas = parseCas(NSDL_LINES);

  it("reads demat and fund holdings as snapshots on the statement's end", () => {
    expect(detectCasFormat(NSDL_LINES)).toBe("NSDL_CDSL");
    expect(cas.investor.pan).toBe("ABCPR1234K");
    expect(cas.schemes.map((s) => [s.kind, s.name, s.folio, s.closingUnits, s.nav, s.cost, s.value, s.navDate])).toEqual([
      ["stock", "RELIANCE INDUSTRIES LTD", null, 10, 1250.5, null, 12505, "2025-02-28"],
      ["etf", "NIPPON INDIA ETF NIFTY BEES", null, 50, 260.1, null, 13005, "2025-02-28"],
      ["bond", "7.18% GOI 2033", null, 5, 101.2, null, 506, "2025-02-28"],
      ["mf", "ALPHA BLUECHIP FUND DIRECT GROWTH", "1234567/89", 288.378, 55.1234, 20000, 15896.33, "2025-02-28"],
      ["mf", "BETA LIQUID FUND", "1234567/89", 10, 2000, null, 20000, "2025-02-28"],
    ]);
    expect(cas.warnings[0]).toMatch(/^Depository statements are snapshots/);
  });
});

describe("opening rows", () => {
  const cas = parseCas(CAMS_LINES);
  it.each([
    // Mid-way with purchases and a sale: the first row's price.
    [0, { date: "2024-04-01", description: "Opening balance (from statement)", units: 100, amount: 5100, price: 51 }],
    // No transactions: the statement's cost, on its NAV date.
    [1, { date: "2025-03-31", description: "Holding as per statement", units: 10, amount: 18000, price: 1800 }],
  ])("scheme %s", (i, want) => expect(openingRow(cas.schemes[i], cas.period)).toMatchObject({ type: "opening", ...want }));

  it("takes the cost beyond the period's purchases when nothing was sold", () => {
    const s = { ...cas.schemes[0], txns: cas.schemes[0].txns.filter((t) => t.units > 0 && t.amount > 0) };
    expect(openingRow(s, cas.period)?.amount).toBeCloseTo(20000 - 10000 - 120.5, 2);
  });
});

describe("bounced instalments", () => {
  const tx = (date: string, description: string, amount: number, units: number) => ({
    date,
    description,
    type: units < 0 ? "sell" : "sip",
    amount,
    units,
    price: 52,
    balance: null,
  });
  const sip = (date: string, amount = 5000, units = 96.154) => tx(date, "Systematic Investment Purchase", amount, units);
  const reversal = (date: string, amount = -5000, units = -96.154) => tx(date, "*** Reversal *** Systematic Investment Purchase", amount, units);

  it.each([
    ["a reversal a week later cancels its instalment", [sip("2024-05-05"), reversal("2024-05-12")], [], []],
    ["a reversal on the same day", [sip("2024-05-05"), reversal("2024-05-05")], [], []],
    ["of two equal instalments only the latest before it goes", [sip("2024-04-05"), sip("2024-05-05"), reversal("2024-05-12")], ["2024-04-05"], []],
    ["40 days later it is no bounce of that instalment", [sip("2024-04-02"), reversal("2024-05-12")], ["2024-04-02", "2024-05-12"], ["2024-05-12"]],
    ["another amount is another instalment", [sip("2024-05-05", 4000, 76.923), reversal("2024-05-12")], ["2024-05-05", "2024-05-12"], ["2024-05-12"]],
    ["a reversal before the purchase cancels nothing", [reversal("2024-05-01"), sip("2024-05-05")], ["2024-05-01", "2024-05-05"], ["2024-05-01"]],
    ["a redemption of the same units is a sale", [sip("2024-05-05"), tx("2024-05-12", "Redemption", -5000, -96.154)], ["2024-05-05", "2024-05-12"], []],
  ])("%s", (_, rows, kept, unmatched) => {
    const out = cancelReversals(rows);
    expect(out.txns.map((t) => t.date)).toEqual(kept);
    expect(out.unmatched.map((t) => t.date)).toEqual(unmatched);
  });

  it("imports neither the bounced instalment nor its reversal, and the units match the statement", () => {
    const lines = [
      ...CAMS_LINES.slice(0, 6),
      "Folio No: 5551234 PAN: ABCPR1234K",
      "Gamma Flexi Cap Fund - Direct Growth - ISIN: INF179K01BB8 Registrar : CAMS",
      "Opening Unit Balance: 0.000",
      "05-Apr-2024 Systematic Investment Purchase 5,000.00 98.039 51.00 98.039",
      "05-May-2024 Systematic Investment Purchase 5,000.00 96.154 52.00 194.193",
      "12-May-2024 *** Reversal *** Systematic Investment Purchase (5,000.00) (96.154) 52.00 98.039",
      "Closing Unit Balance: 98.039 NAV on 31-Mar-2025: INR 55.00 Cost Value: 5,000.00 Market Value on 31-Mar-2025: INR 5,392.15",
    ];
    const cas = parseCas(lines);
    const [gamma] = cas.schemes;
    expect(gamma.txns.map((t) => [t.date, t.type, t.amount, t.units])).toEqual([["2024-04-05", "sip", 5000, 98.039]]);
    expect(cas.warnings).toEqual([]);
  });
});
