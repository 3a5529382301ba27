import { haveSchema, withLedger } from "@/test/fakeShell";
import { loadRateCards, loadUserCards, saveUserCards } from "./rateCards";

describe.skipIf(!haveSchema)("user rate cards in the settings", () => {
  const ledger = withLedger();

  test("saved cards come back merged; broken text reads as none", async () => {
    expect(await loadUserCards()).toEqual([]);
    const card = { bank: "idfc", bank_name: "IDFC First Bank", scheme: "domestic" as const, effective: "2025-01-01", effective_basis: "user" as const, slabs: [{ from: "1y", to: "2y", rate: 7 }] };
    await saveUserCards([card]);
    const { user, banks } = await loadRateCards();
    expect(user).toEqual([card]);
    expect(banks.map((b) => b.bank)).toEqual(["hdfc", "kotak", "sbi", "idfc"]);
    ledger.db.prepare("UPDATE settings SET value = '{broken' WHERE key = 'fd_rate_cards'").run();
    expect(await loadUserCards()).toEqual([]);
  });
});
