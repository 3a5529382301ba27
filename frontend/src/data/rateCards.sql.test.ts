import { haveSchema, withLedger } from "@/test/fakeShell";
import { loadRateCards, loadUserCards, removeUserCard, saveUserCard, saveUserCards } from "./rateCards";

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

  test("cards are saved and removed in place: a card saved meanwhile survives", async () => {
    const base = { scheme: "domestic" as const, effective_basis: "user" as const, slabs: [{ from: "1y", to: "1y", rate: 7 }] };
    const a = { ...base, bank: "hdfc", effective: "2025-01-01" };
    const b = { ...base, bank: "idfc", bank_name: "IDFC First Bank", effective: "2025-02-01" };
    await saveUserCard(a);
    // Another dialog saves b; the first dialog's copy (only a) must not drop it.
    await saveUserCard(b);
    await saveUserCard({ ...a, slabs: [{ from: "1y", to: "1y", rate: 7.25 }] });
    expect(await loadUserCards()).toEqual([b, { ...a, slabs: [{ from: "1y", to: "1y", rate: 7.25 }] }]);
    await removeUserCard(a);
    expect(await loadUserCards()).toEqual([b]);
  });

  test.each([["{}"], ["{broken"], ["null"]])("a stored %s becomes a list holding the new card", async (text) => {
    ledger.db.prepare("INSERT INTO settings(key, value) VALUES ('fd_rate_cards', ?)").run(text);
    const card = { bank: "sbi", scheme: "nre" as const, effective: "2025-03-01", effective_basis: "user" as const, slabs: [] };
    await saveUserCard(card);
    expect(await loadUserCards()).toEqual([card]);
  });
});
