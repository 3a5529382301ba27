import { describe, expect, test } from "vitest";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { ENTRY_GONE, saveLoanList } from "./loanLists";

describe.runIf(haveSchema)("loan list edits", () => {
  const ledger = withLedger();
  const data = () => JSON.parse((ledger.db.prepare("SELECT data FROM assets WHERE id = 1").get() as { data: string }).data);

  function addLoan(extra: Record<string, unknown> = {}) {
    ledger.db
      .prepare("INSERT INTO assets(id, type, name, data) VALUES (1, 'loan', 'Home loan', ?)")
      .run(JSON.stringify({ principal: 5_000_000, rate: 8.5, months: 240, start: "2024-01-05", ...extra }));
  }

  test("a page holding an older copy edits the entry it showed and keeps a change made meanwhile", async () => {
    const first = { date: "2024-06-01", amount: 100000, effect: "tenure" };
    const second = { date: "2025-02-01", amount: 200000, effect: "tenure" };
    addLoan({ prepayments: [first, second] });
    // Meanwhile another dialog added a prepayment the page never saw.
    await saveLoanList(1, { list: "prepayments", was: null, next: { date: "2024-09-01", amount: 50000, effect: "emi" } });
    // The stale page edits the entry it showed second (its index 1 is now a different entry).
    await saveLoanList(1, { list: "prepayments", was: second, next: { ...second, amount: 250000 } });
    expect(data().prepayments).toEqual([first, { date: "2024-09-01", amount: 50000, effect: "emi" }, { ...second, amount: 250000 }]);
  });

  test("deleting an entry that is already gone is refused and changes nothing", async () => {
    addLoan({ charges: [{ date: "2024-01-05", kind: "processing_fee", amount: 5900 }] });
    await expect(
      saveLoanList(1, { list: "charges", was: { date: "2024-01-05", kind: "processing_fee", amount: 9999 }, next: null }),
    ).rejects.toBe(ENTRY_GONE);
    expect(data().charges).toHaveLength(1);
  });

  test("of two identical entries only one goes", async () => {
    const fee = { date: "2024-01-05", kind: "processing_fee", amount: 5900 };
    addLoan({ charges: [fee, fee] });
    await saveLoanList(1, { list: "charges", was: fee, next: null });
    expect(data().charges).toEqual([fee]);
  });
});
