import { installFakeShell, type FakeShell } from "@/test/fakeShell";
import { api, dbBatch, dbExecute, dbQueryOne, errorText, inShell, invoke } from ".";
import { onDbWrite } from "./db";

describe("outside the window", () => {
  test("inShell is false and invoke calls nothing", async () => {
    delete window.__BRISVALE_IPC__;
    expect(inShell()).toBe(false);
    await expect(invoke("vault_status")).rejects.toBeTypeOf("string");
  });
});

describe("inside the window", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell({
      vault_unlock: ({ password }) => {
        if (password !== "correct horse") throw "Wrong password";
        return null;
      },
      vault_recover: () => null,
      sheet_rows: () => [],
      db_query: () => [],
      db_batch: ({ statements }) => (statements as unknown[]).map(() => ({ changes: 1, last_insert_id: 1 })),
    });
  });
  afterEach(() => shell.remove());

  test("inShell sees the bridge", () => {
    expect(inShell()).toBe(true);
  });

  test("command errors arrive as their text, unchanged", async () => {
    await expect(api.unlock("nope")).rejects.toBe("Wrong password");
    await expect(api.unlock("correct horse")).resolves.toBeNull();
  });

  test("arguments go by their camelCase names", async () => {
    await api.recover("ABCD-EF01", "new password");
    expect(shell.called("vault_recover")).toEqual([{ recoveryKey: "ABCD-EF01", newPassword: "new password" }]);
  });

  test("sheetRows sends the bytes as plain numbers", async () => {
    await api.sheetRows(new Uint8Array([0, 127, 255]));
    expect(shell.called("sheet_rows")).toEqual([{ bytes: [0, 127, 255] }]);
  });

  test("dbQueryOne of no rows is null, not undefined", async () => {
    await expect(dbQueryOne("SELECT 1 WHERE 0")).resolves.toBeNull();
    expect(shell.called("db_query")).toEqual([{ sql: "SELECT 1 WHERE 0", params: [] }]);
  });

  test("dbBatch sends a missing params as []", async () => {
    await dbBatch([{ sql: "DELETE FROM a WHERE id=?", params: [1] }, { sql: "DELETE FROM b" }]);
    expect(shell.called("db_batch")).toEqual([
      {
        statements: [
          { sql: "DELETE FROM a WHERE id=?", params: [1] },
          { sql: "DELETE FROM b", params: [] },
        ],
      },
    ]);
  });

  test("an unknown command is refused", async () => {
    await expect(invoke("no_such_command")).rejects.toBe("unknown command no_such_command");
  });
});

describe("what a write tells the caches", () => {
  // Each statement's reply: rows changed, or a failure of the whole write.
  const cases: Array<[string, Array<[string, number]>, boolean, string[]]> = [
    ["rows changed", [["UPDATE prices SET close = 1", 3]], false, ["UPDATE prices SET close = 1"]],
    ["nothing changed", [["DELETE FROM prices WHERE source = 'x'", 0]], false, []],
    ["an upsert with nothing to do beside a real insert", [["INSERT OR IGNORE INTO a(x) VALUES (1)", 0], ["  insert into b(x) values (2)", 1]], false, ["  insert into b(x) values (2)"]],
    ["a statement whose count does not say", [["CREATE TABLE t(x)", 0], ["WITH s AS (SELECT 1) DELETE FROM a", 0]], false, ["CREATE TABLE t(x)", "WITH s AS (SELECT 1) DELETE FROM a"]],
    ["a failed write, which may have changed rows", [["DELETE FROM a", 0]], true, ["DELETE FROM a"]],
  ];
  test.each(cases)("%s", async (_, statements, fails, heard) => {
    const reply = () => {
      if (fails) throw "the reply was lost";
      return statements.map(([, changes]) => ({ changes, last_insert_id: 0 }));
    };
    const shell = installFakeShell({ db_batch: reply, db_execute: () => reply()[0] });
    const told: string[][] = [];
    const stop = onDbWrite((write) => told.push("statements" in write ? write.statements.map((s) => s.sql) : write.tables));
    try {
      await dbBatch(statements.map(([sql]) => ({ sql }))).catch(() => undefined);
      if (statements.length === 1) await dbExecute(statements[0][0]).catch(() => undefined);
      const once = heard.length ? [heard] : [];
      expect(told).toEqual(statements.length === 1 ? [...once, ...once] : once);
    } finally {
      stop();
      shell.remove();
    }
  });
});

describe("errorText", () => {
  test.each<[unknown, string]>([
    ["Wrong password", "Wrong password"],
    [new Error("disk full"), "disk full"],
    [{ code: 7 }, '{"code":7}'],
    [42, "42"],
    [undefined, "undefined"],
  ])("%j reads %j", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });
});
