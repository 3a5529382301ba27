import type Database from "better-sqlite3";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { dbBatch, dbExecute, dbQuery, dbQueryOne, getAllSettings, getSetting, setSetting } from ".";

describe.skipIf(!haveSchema)("page SQL against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const state = { locked: false };
  beforeEach(() => {
    db = openLedger();
    state.locked = false;
    shell = installFakeShell(sqlHandlers(db, state));
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("a setting never written reads null; an empty text is a value", async () => {
    await expect(getSetting("family_name")).resolves.toBeNull();
    await setSetting("family_name", "");
    await expect(getSetting("family_name")).resolves.toBe("");
    await setSetting("family_name", "Rao Family");
    await expect(getSetting("family_name")).resolves.toBe("Rao Family");
    expect(db.prepare("SELECT count(*) AS n FROM settings WHERE key='family_name'").get()).toEqual({ n: 1 });
  });

  test("getAllSettings skips cleared keys and keeps empty ones", async () => {
    await setSetting("a", "1");
    await setSetting("b", "");
    await setSetting("c", "x");
    await setSetting("c", null);
    await expect(getAllSettings()).resolves.toEqual({ a: "1", b: "" });
  });

  test("insert returns the new id; query returns rows keyed by column", async () => {
    const r = await dbExecute("INSERT INTO members(name, relation, color, sort) VALUES (?,?,?,?)", [
      "Asha Rao",
      "Self",
      "#102A23",
      0,
    ]);
    expect(r).toEqual({ changes: 1, last_insert_id: 1 });
    await expect(dbQuery("SELECT name, relation FROM members")).resolves.toEqual([
      { name: "Asha Rao", relation: "Self" },
    ]);
    await expect(dbQueryOne("SELECT name FROM members WHERE id = ?", [99])).resolves.toBeNull();
  });

  test("a failing batch leaves nothing behind", async () => {
    await expect(
      dbBatch([
        { sql: "INSERT INTO settings(key, value) VALUES(?, ?)", params: ["k", "v"] },
        { sql: "INSERT INTO members(name) VALUES (?)", params: [null] },
      ]),
    ).rejects.toMatch(/NOT NULL/);
    await expect(getSetting("k")).resolves.toBeNull();
  });

  test("a locked vault refuses every call with 'locked'", async () => {
    state.locked = true;
    await expect(getSetting("x")).rejects.toBe("locked");
    await expect(setSetting("x", "1")).rejects.toBe("locked");
  });
});
