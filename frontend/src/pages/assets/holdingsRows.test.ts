import { buildPortfolio } from "@/engines/portfolio";
import { asset, emptySnapshot } from "@/test/ledgerSnapshot";
import { daysLeftText, depositTableRow, filterHoldings, ladderAxisLabels, monthLabel, type HoldingsTableRow } from "./holdingsRows";

test.each([
  [-3, "matured"],
  [0, "matured"],
  [1, "1 day"],
  [2, "2 days"],
  [59, "59 days"],
  [60, "2 mo"],
  [334, "11 mo"],
  [365, "1 yr 0 mo"],
  [400, "1 yr 1 mo"],
  [1826, "5 yr 0 mo"],
])("daysLeftText(%i) = %s", (d, text) => {
  expect(daysLeftText(d)).toBe(text);
});

test("axis labels for 24 months from November 2026", () => {
  const keys = Array.from({ length: 24 }, (_, i) => {
    const m = 10 + i;
    return `${2026 + Math.floor(m / 12)}-${String((m % 12) + 1).padStart(2, "0")}`;
  });
  const labels = ladderAxisLabels(keys);
  const shown = labels.flatMap((l, i) => (l ? [[i + 1, l]] : []));
  expect(shown).toEqual([
    [1, "Nov '26"],
    [3, "Jan '27"],
    [7, "May"],
    [10, "Aug"],
    [15, "Jan '28"],
    [19, "May"],
    [22, "Aug"],
  ]);
});

test.each([
  [["2027-01", "2027-02", "2027-03", "2027-04"], ["Jan '27", "", "", "Apr"]],
  [["2026-12", "2027-01", "2027-02", "2027-03"], ["Dec", "Jan '27", "", ""]],
  [["2026-10", "2026-11", "2026-12", "2027-01"], ["Oct '26", "", "", "Jan '27"]],
])("axis labels of %j", (keys, labels) => {
  expect(ladderAxisLabels(keys)).toEqual(labels);
});

test("monthLabel", () => expect(monthLabel("2027-03")).toBe("Mar 2027"));

describe("filterHoldings", () => {
  const row = (id: number, name: string, memberId: number | null, due: string | null, value: number, closed = false): HoldingsTableRow => ({
    id,
    name,
    memberId,
    closed,
    due,
    value,
    search: id === 3 ? "kotak" : "",
    groups: {},
  });
  const rows = [
    row(1, "Beta FD", 1, "2026-12-20", 300),
    row(2, "alpha FD", 2, "2027-06-01", 100),
    row(3, "Gamma", null, "2027-01-10", 200),
    row(4, "Old FD", 1, "2025-01-01", 50, true),
  ];
  const base = { status: "active" as const, holder: "", month: null, search: "", sort: { key: "value", desc: true }, columns: [], asOf: "2026-12-16" };
  test.each([
    ["active by value, largest first", {}, [1, 3, 2]],
    ["due within 90 days", { status: "soon" as const }, [1, 3]],
    ["closed", { status: "closed" as const }, [4]],
    ["joint", { holder: "joint" }, [3]],
    ["one member", { holder: "1" }, [1]],
    ["a month", { month: "2027-01" }, [3]],
    ["search in the extra text", { search: " KOTAK " }, [3]],
    ["by name ascending", { sort: { key: "name", desc: false } }, [2, 1, 3]],
  ])("%s", (_, over, ids) => {
    expect(filterHoldings(rows, { ...base, ...over }).map((r) => r.id)).toEqual(ids);
  });
  test("a column's own sort value", () => {
    const columns = [{ key: "due", sort: (r: HoldingsTableRow) => r.due ?? "" }];
    expect(filterHoldings(rows, { ...base, columns, sort: { key: "due", desc: false } }).map((r) => r.id)).toEqual([1, 3, 2]);
  });
});

describe("depositTableRow", () => {
  const AS_OF = "2025-07-01";
  const rowOf = (data: Record<string, unknown>, closed = 0) => {
    const p = buildPortfolio(emptySnapshot({ assets: [asset(1, "fd", data, { is_closed: closed, institution: " SBI " })] }), null, AS_OF);
    return depositTableRow([...p.manual, ...p.closedManual][0], AS_OF);
  };
  const renewed = {
    principal: 107186,
    rate: 7.25,
    start: "2025-01-01",
    maturity: "2026-01-01",
    tds_from: "none",
    history: [{ principal: 100000, rate: 7, start: "2024-01-01", maturity: "2025-01-01", maturity_value: 107186, tds: 0 }],
  };
  test.each<[string, Record<string, unknown>, number, Record<string, unknown>]>([
    ["a renewed FD runs from its last term", renewed, 0, { closed: false, start: "2025-01-01", maturity: "2026-01-01", since: "2024-01-01", rates: [7, 7.25], bank: "SBI", daysLeft: 184, rate: 7.25 }],
    ["a redeemed FD shows what it paid", { ...renewed, closed: { date: "2025-06-01", amount: 110000 } }, 1, { closed: true, value: 110000, atMaturity: 110000, maturity: "2025-06-01", pct: 100 }],
    ["an FD with no terms recorded", { rate: "", tds_from: "none" }, 0, { rate: 0, bank: "SBI", pct: 0 }],
  ])("%s", (_, data, closed, expected) => {
    expect(rowOf(data, closed)).toMatchObject(expected);
  });
  test("a running term's share gone", () => {
    expect(rowOf(renewed).pct).toBeCloseTo((181 / 365) * 100, 5);
  });
});
