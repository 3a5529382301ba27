import { buildPortfolio } from "@/engines/portfolio";
import { asset, emptySnapshot } from "@/test/ledgerSnapshot";
import { fixedColumns } from "./fixedColumns";
import { fixedModel } from "./fixedModel";
import { ROW_KIND, shownGain } from "./fixedRow";

const TODAY = "2025-06-30";
const DEPOSIT = { rate: 7.5, start: "2024-04-30", maturity: "2027-04-30", compounding: "quarterly", tds_from: "none" };

function modelOf(assets: ReturnType<typeof asset>[]) {
  const raw = emptySnapshot({ assets });
  return fixedModel({ raw, p: buildPortfolio(raw, null, TODAY) }, TODAY);
}

test("Earned is the sum of the open rows' Interest and Gain figures; paid-out interest is the part the value no longer holds", () => {
  const m = modelOf([
    asset(1, "fd", { ...DEPOSIT, principal: 500000, payout: "payout", payout_freq: "quarterly" }),
    asset(2, "fd", { ...DEPOSIT, principal: 300000 }),
    asset(3, "ppf", { balance: 400000, as_of: "2025-03-31", opened: "2018-05-10" }),
    asset(4, "savings", { balance: 60000, as_of: "2025-06-01" }),
    asset(5, "fd", { ...DEPOSIT, principal: 100000, closed: { date: "2025-05-01", amount: 108000 } }, { is_closed: 1 }),
  ]);
  const payout = m.rows.find((r) => r.id === 1)!;
  const cumulative = m.rows.find((r) => r.id === 2)!;
  // Four quarters of 7.5% on 5 lakh have left the deposit; its value is the principal.
  expect(payout.paidOut).toBeCloseTo(37_500, 0);
  expect(payout.value).toBeCloseTo(500_000, 0);
  expect(cumulative.paidOut).toBe(0);

  const shown = m.open.map(shownGain).filter((g): g is number => g !== null);
  expect(shown).toHaveLength(3);
  expect(m.earned).toBeCloseTo(shown.reduce((s, g) => s + g, 0), 6);
  expect(m.paidOut).toBeCloseTo(payout.paidOut, 6);
  expect(m.earned - m.paidOut).toBeCloseTo(m.value - m.invested, 6);
});

test("a row has a figure for Earned exactly when its table has an Interest or Gain column", () => {
  const m = modelOf(
    [
      ["fd", { ...DEPOSIT, principal: 100000 }],
      ["rd", { installment: 5000, rate: 7, start: "2025-01-05", months: 12 }],
      ["bond", { face_value: 1000, units: 10, coupon: 8, issue_date: "2024-06-30", maturity: "2031-06-30" }],
      ["epf", { balance: 500000, as_of: "2025-03-31" }],
      ["savings", { balance: 25000, as_of: "2025-06-01" }],
      ["annuity", { purchase_price: 1000000, purchase_date: "2024-01-01", pension: 6000, start: "2024-02-01", end: "2034-01-01" }],
      ["apy", { contribution: 210, start: "2025-01-10", pension: 5000, pension_from: "2050-01-10" }],
    ].map(([type, data], i) => asset(i + 1, type as string, data as Record<string, unknown>)),
  );
  expect(new Set(m.rows.map((r) => r.kind))).toEqual(new Set(Object.values(ROW_KIND)));
  for (const r of m.rows) {
    const hasColumn = fixedColumns(r.kind, r.type).some((c) => c.key === "gain");
    expect([r.type, shownGain(r) !== null]).toEqual([r.type, hasColumn]);
  }
});
