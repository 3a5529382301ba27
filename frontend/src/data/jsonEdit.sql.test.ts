import { execFileSync } from "node:child_process";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { dbBatch, getSetting } from "@/bridge";
import { jsonPath, jsonRemove, jsonRemoveStatement, jsonSet, jsonSetStatement } from "./jsonEdit";

describe("jsonPath", () => {
  it.each([
    [["overrides", "2024-05"], '$."overrides"."2024-05"'],
    [["items", 2], '$."items"[2]'],
    [["items", "#"], '$."items"[#]'],
    [[0, "a.b"], '$[0]."a.b"'],
  ] as const)("%j → %s", (parts, path) => {
    expect(jsonPath(...parts)).toBe(path);
  });

  it("refuses keys it cannot quote and indexes that are no index", () => {
    expect(() => jsonPath('a"b')).toThrow();
    expect(() => jsonPath(-1)).toThrow();
  });
});

describe.skipIf(!haveSchema)("JSON edits in place against the ledger schema", () => {
  const ledger = withLedger();
  const setting = async (key: string) => JSON.parse((await getSetting(key)) ?? "null") as unknown;
  const assetData = (id: number) => JSON.parse((ledger.db.prepare("SELECT data FROM assets WHERE id = ?").get(id) as { data: string }).data) as unknown;

  it("two quick edits of one setting both survive, even one never written before", async () => {
    await Promise.all([
      jsonSet({ setting: "fd_rate_cards" }, jsonPath("SBI"), { rate: 6.5 }),
      jsonSet({ setting: "fd_rate_cards" }, jsonPath("HDFC Bank"), { rate: 7 }),
    ]);
    expect(await setting("fd_rate_cards")).toEqual({ SBI: { rate: 6.5 }, "HDFC Bank": { rate: 7 } });
    await jsonRemove({ setting: "fd_rate_cards" }, jsonPath("SBI"));
    expect(await setting("fd_rate_cards")).toEqual({ "HDFC Bank": { rate: 7 } });
  });

  it.each([
    ["absent", null, jsonPath("#"), "x", ["x"]],
    ["an array", '["a"]', jsonPath("#"), "b", ["a", "b"]],
    ["damaged text", "{oops", jsonPath("k"), 1, { k: 1 }],
    ["empty text", "", jsonPath("k"), [1, 2], { k: [1, 2] }],
    ["a JSON scalar", "5", jsonPath("k"), null, { k: null }],
  ])("a setting that is %s takes the new entry", async (_, stored, path, value, after) => {
    if (stored !== null) ledger.db.prepare("INSERT INTO settings(key, value) VALUES('s', ?)").run(stored);
    await jsonSet({ setting: "s" }, path, value);
    expect(await setting("s")).toEqual(after);
  });

  it("removing from a setting that does not exist writes nothing", async () => {
    await jsonRemove({ setting: "splits_dismissed" }, jsonPath("12"));
    expect(await getSetting("splits_dismissed")).toBeNull();
  });

  it("edits one asset's data column in one batch with other statements, keeping the other keys", async () => {
    ledger.db.prepare("INSERT INTO assets(id, type, name, data) VALUES(7, 'loan', 'Home loan', ?)").run('{"rate":8.5,"prepayments":[]}');
    await dbBatch([
      jsonSetStatement({ table: "assets", id: 7 }, jsonPath("prepayments", "#"), { date: "2025-01-10", amount: 100000 }),
      jsonSetStatement({ table: "assets", id: 7 }, jsonPath("prepayments", "#"), { date: "2025-02-10", amount: 50000 }),
      jsonRemoveStatement({ table: "assets", id: 7 }, jsonPath("rate")),
    ]);
    expect(assetData(7)).toEqual({
      prepayments: [
        { date: "2025-01-10", amount: 100000 },
        { date: "2025-02-10", amount: 50000 },
      ],
    });
  });

  it("keeps values that look like JSON text as text", async () => {
    await jsonSet({ setting: "notes" }, jsonPath("a"), '{"not":"parsed"}');
    expect(await setting("notes")).toEqual({ a: '{"not":"parsed"}' });
  });

  it("refuses a table it does not know", () => {
    expect(() => jsonSetStatement({ table: "members; DROP TABLE x" as "assets", id: 1 }, "$.a", 1)).toThrow();
  });

  it("appends to a list that is not there yet, on the SQLite the program itself runs on", () => {
    // The page's tests run a newer SQLite than the program; python3 links the system's library.
    const statements = [
      jsonSetStatement({ table: "property_entries", id: 1 }, jsonPath("changes", "#"), { from: "2025-04-01", amount: 3500 }),
      jsonSetStatement({ table: "property_entries", id: 1 }, jsonPath("changes", "#"), { from: "2025-09-01", amount: 3800 }),
      jsonSetStatement({ setting: "fd_import_maps" }, jsonPath("hdfc", "#"), "Deposit No"),
    ];
    const script = [
      "import json, sqlite3, sys",
      "s = json.loads(sys.stdin.read())",
      "db = sqlite3.connect(':memory:')",
      "db.execute(\"CREATE TABLE property_entries(id INTEGER PRIMARY KEY, data TEXT)\")",
      "db.execute(\"CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT)\")",
      "db.execute(\"INSERT INTO property_entries VALUES(1, '{\\\"overrides\\\":{}}')\")",
      "[db.execute(x['sql'], x['params']) for x in s]",
      "print(json.dumps([db.execute('SELECT data FROM property_entries').fetchone()[0], db.execute('SELECT value FROM settings').fetchone()[0]]))",
    ].join("\n");
    const out = execFileSync("python3", ["-c", script], { input: JSON.stringify(statements) }).toString();
    const [entry, maps] = JSON.parse(out).map((t: string) => JSON.parse(t));
    expect(entry).toEqual({ overrides: {}, changes: [{ from: "2025-04-01", amount: 3500 }, { from: "2025-09-01", amount: 3800 }] });
    expect(maps).toEqual({ hdfc: ["Deposit No"] });
  });
});
