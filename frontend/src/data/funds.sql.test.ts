import type Database from "better-sqlite3";
import { onDbWrite } from "@/bridge/db";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { findSchemeCodeByName, linkSchemeCode, searchSchemes, syncAmfiSchemes } from "./funds";

describe.skipIf(!haveSchema)("the scheme master against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const scheme = (code: string, name: string, isin: string | null = null) =>
    db.prepare("INSERT INTO mf_schemes(code, name, isin_growth, nav, nav_date) VALUES (?,?,?,10,'2026-12-15')").run(code, name, isin);
  beforeEach(() => {
    db = openLedger();
    shell = installFakeShell({ ...sqlHandlers(db), market_amfi_sync: () => 42 });
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("a name finds its scheme only among schemes without an ISIN", async () => {
    scheme("101", "Alpha Bluechip Fund - Direct Plan - Growth");
    scheme("102", "Alpha Bluechip Fund - Regular Plan - Growth");
    scheme("103", "Alpha Bluechip Fund - Direct Plan - IDCW", "INF000000001");
    expect(await findSchemeCodeByName("Alpha Bluechip Direct Growth")).toBe("101");
    expect(await findSchemeCodeByName("Alpha Bluechip Direct IDCW")).toBeNull();
  });

  test("search puts direct plans, then growth options, then shorter names first", async () => {
    scheme("1", "Alpha Bluechip Fund - Regular Plan - Growth");
    scheme("2", "Alpha Bluechip Fund - Direct Plan - IDCW");
    scheme("3", "Alpha Bluechip Fund - Direct Plan - Growth");
    expect((await searchSchemes("  alpha   bluechip ")).map((r) => r.code)).toEqual(["3", "2", "1"]);
    expect(await searchSchemes("   ")).toEqual([]);
  });

  test("an empty master is synced before searching; a recent sync is not repeated", async () => {
    await searchSchemes("alpha");
    expect(shell.called("market_amfi_sync")).toHaveLength(1);
    expect(await syncAmfiSchemes()).toBeNull();
    expect(await syncAmfiSchemes(true)).toBe(42);
  });

  test("the program's sync of the scheme list tells the caches; a failed one wrote nothing", async () => {
    const heard: string[][] = [];
    const stop = onDbWrite((w) => {
      if ("tables" in w) heard.push(w.tables);
    });
    try {
      await syncAmfiSchemes(true);
      shell.handlers.market_amfi_sync = () => {
        throw "AMFI returned 503";
      };
      await expect(syncAmfiSchemes(true)).rejects.toBe("AMFI returned 503");
      expect(heard).toEqual([["mf_schemes"]]);
    } finally {
      stop();
    }
  });

  test("a scheme tracked by another instrument is refused; the same one again is fine", async () => {
    const add = (name: string, code: string | null) =>
      Number(db.prepare("INSERT INTO instruments(kind, name, amfi_code) VALUES ('mf', ?, ?)").run(name, code).lastInsertRowid);
    const a = add("Alpha Bluechip", "101");
    const b = add("Alpha Bluechip (old folio)", null);
    await expect(linkSchemeCode(b, "101")).rejects.toThrow("That scheme is already tracked as “Alpha Bluechip”.");
    await linkSchemeCode(a, "101");
    await linkSchemeCode(b, "202");
    expect(db.prepare("SELECT amfi_code FROM instruments WHERE id = ?").get(b)).toEqual({ amfi_code: "202" });
  });
});
