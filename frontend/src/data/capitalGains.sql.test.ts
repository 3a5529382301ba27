import { AS_OF, seedFamily } from "@/test/familyLedger";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { loadCapitalGains, memberYearGains } from "./capitalGains";

describe.skipIf(!haveSchema)("the family's capital gains from the ledger schema", () => {
  const ledger = withLedger();
  beforeEach(() => seedFamily(ledger.db));

  test("every holding's lots at today's price, its sales, and each member's slab", async () => {
    const data = await loadCapitalGains(AS_OF);
    expect(data.asOf).toBe(AS_OF);
    expect(data.positions.map((p) => [p.key, p.cls])).toEqual([
      ["2:2", "equity"],
      ["1:1", "equity"],
    ]);
    const share = data.positions[0];
    // 100 bought at 1,000, 100 more by the split, 50 sold at 600: the oldest lot sells first.
    expect(share.realised.map((r) => [r.sellDate, r.units, r.cost, r.proceeds, r.head, r.fy])).toEqual([["2025-03-31", 50, 50_000, 30_000, "stcg_equity", 2024]]);
    // Priced at 97,500 / 150 = 650 a share.
    expect(share.open.map((r) => [r.buyDate, r.units, r.cost, r.proceeds])).toEqual([
      ["2024-06-30", 50, 50_000, 32_500],
      ["2024-09-02", 100, 0, 65_000],
    ]);
    // Ravi's rent of 3,00,000 a year is below the first slab; Meera's salary of 18,00,000 is in the 20% slab.
    expect(data.slabs).toEqual({
      1: { rate: 0, assumed: true, basis: "income" },
      2: { rate: 0.2, assumed: true, basis: "income" },
    });
    expect(memberYearGains(data.positions, 2, 2024, 0.2).rows.map((r) => [r.key, r.gain])).toEqual([["2:2", -20_000]]);
  });

  test("a member's own slab and an instrument's class override are read from the ledger", async () => {
    ledger.db.prepare("UPDATE members SET tax_slab = 0.3 WHERE id = 2").run();
    ledger.db.prepare("UPDATE instruments SET category = 'tax:debt' WHERE id = 1").run();
    const data = await loadCapitalGains(AS_OF);
    expect(data.slabs[2]).toEqual({ rate: 0.3, assumed: false, basis: "set" });
    const fund = data.positions.find((p) => p.key === "1:1")!;
    expect(fund.cls).toBe("debt");
    expect(fund.open.every((r) => r.head === "slab")).toBe(true);
  });
});
