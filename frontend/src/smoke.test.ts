import Database from "better-sqlite3";

test("the page's SQL engine runs", () => {
  const db = new Database(":memory:");
  expect(db.prepare("SELECT json_valid('{}') AS ok").get()).toEqual({ ok: 1 });
});
