import type Database from "better-sqlite3";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { addRaise, endIncome } from "./incomeWrites";

describe.skipIf(!haveSchema)("income row writes against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  beforeEach(() => {
    db = openLedger();
    shell = installFakeShell(sqlHandlers(db));
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("a raise replaces one of the same date and keeps the rest of the document", async () => {
    const id = Number(
      db.prepare("INSERT INTO income(kind, name, amount, frequency, start, data) VALUES ('rent','Flat',25000,'monthly','2024-01-01',?)")
        .run(JSON.stringify({ tenant: "R. Iyer", raises: [{ from: "2025-01-01", amount: 26_000 }] })).lastInsertRowid,
    );
    await addRaise(id, "2025-01-01", 26_300);
    await addRaise(id, "2024-06-01", 25_500);
    await endIncome(id, "2026-03-31");
    const row = db.prepare("SELECT end_date, data FROM income WHERE id = ?").get(id) as { end_date: string; data: string };
    expect(row.end_date).toBe("2026-03-31");
    expect(JSON.parse(row.data)).toEqual({ tenant: "R. Iyer", raises: [{ from: "2024-06-01", amount: 25_500 }, { from: "2025-01-01", amount: 26_300 }] });
  });

  test("a row that is gone is left alone", async () => {
    await expect(endIncome(999, "2026-03-31")).resolves.toBeUndefined();
  });
});
