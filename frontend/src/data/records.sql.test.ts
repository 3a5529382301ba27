import type Database from "better-sqlite3";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { getSetting } from "@/bridge";
import {
  addTransaction,
  deleteAsset,
  deleteDocument,
  deleteHolding,
  deleteIncome,
  deleteMember,
  deleteTransaction,
  findOrCreateInstrument,
  holdingTransactions,
  listAssets,
  listDocuments,
  listIncome,
  listMembers,
  listNotes,
  saveAsset,
  saveDocument,
  saveIncome,
  saveMember,
  saveNote,
  setDividendAmount,
  setFmv2018,
  setIncomeOverride,
  setInstrumentCategory,
  setManualPrice,
  updateTransaction,
  writeFirstRunFamily,
} from "./records";

describe.skipIf(!haveSchema)("record access against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  const row = (sql: string, ...params: unknown[]) => db.prepare(sql).get(...params) as Record<string, unknown>;

  beforeEach(() => {
    db = openLedger();
    shell = installFakeShell(sqlHandlers(db));
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  const fund = () => findOrCreateInstrument({ kind: "mf", name: "Index Fund", amfi_code: "120716", isin: "INF1" });

  test("members: a new member goes last; update and delete", async () => {
    const a = await saveMember({ name: "Asha", relation: "Self" });
    const b = await saveMember({ name: "Vikram", relation: "Spouse", dob: "1980-05-01", tax_slab: 0.3 });
    await saveMember({ id: a, name: "Asha Rao", relation: "Self", residency: "nri" });
    const members = await listMembers();
    expect(members.map((m) => [m.id, m.name, m.sort, m.residency])).toEqual([
      [a, "Asha Rao", 1, "nri"],
      [b, "Vikram", 2, "resident"],
    ]);
    expect(members[1].tax_slab).toBe(0.3);
    await deleteMember(b);
    expect((await listMembers()).map((m) => m.id)).toEqual([a]);
  });

  test("assets: data is stored as JSON text; closed ones sort last", async () => {
    const m = await saveMember({ name: "Asha" });
    const fd = await saveAsset({ member_id: m, type: "fd", name: "SBI FD", data: { rate: 7.1, start: "2024-04-01" } });
    const loan = await saveAsset({ member_id: m, type: "loan", name: "Home loan", is_closed: true });
    await saveAsset({ id: fd, member_id: m, type: "fd", name: "SBI FD 2", currency: "INR", data: { rate: 7.25 } });
    const assets = await listAssets();
    expect(assets.map((x) => x.id)).toEqual([fd, loan]);
    expect(JSON.parse(assets[0].data)).toEqual({ rate: 7.25 });
    expect(assets[0].name).toBe("SBI FD 2");
    expect(assets[1].data).toBe("{}");
    await deleteAsset(loan);
    expect((await listAssets()).length).toBe(1);
  });

  test("income: an empty end date is stored as null; overrides set and removed", async () => {
    const m = await saveMember({ name: "Asha" });
    const id = await saveIncome({
      member_id: m,
      kind: "salary",
      name: "Salary",
      amount: 100000,
      frequency: "monthly",
      start: "2024-04-01",
      end_date: "",
      data: { note: "take-home" },
    });
    let [inc] = await listIncome();
    expect(inc.end_date).toBeNull();
    await setIncomeOverride(inc, "2025-01", 0);
    await setIncomeOverride({ id, data: "not json" }, "2025-02", 5);
    [inc] = await listIncome();
    expect(JSON.parse(inc.data)).toEqual({ overrides: { "2025-02": 5 } });
    await setIncomeOverride(inc, "2025-02", null);
    [inc] = await listIncome();
    expect(JSON.parse(inc.data)).toEqual({ overrides: {} });
    await deleteIncome(id);
    expect(await listIncome()).toEqual([]);
  });

  test("an instrument under the same scheme code is found even when name or ISIN differ", async () => {
    const a = await fund();
    const b = await findOrCreateInstrument({ kind: "mf", name: "Renamed", amfi_code: "120716", isin: "OTHER" });
    const c = await findOrCreateInstrument({ kind: "stock", name: "Infosys", symbol: "INFY.NS" });
    const d = await findOrCreateInstrument({ kind: "stock", name: "Infy", symbol: "INFY.NS" });
    const e = await findOrCreateInstrument({ kind: "mf", name: "By ISIN", isin: "INF1" });
    const f = await findOrCreateInstrument({ kind: "etf", name: "Same ISIN, other kind", isin: "INF1" });
    expect(b).toBe(a);
    expect(d).toBe(c);
    expect(e).toBe(a);
    expect(f).not.toBe(a);
    expect(row("SELECT currency, country FROM instruments WHERE id=?", c)).toEqual({ currency: "INR", country: "IN" });
  });

  test("transactions keep money in paise, halves rounding upwards", async () => {
    const m = await saveMember({ name: "Asha" });
    const i = await fund();
    await addTransaction({ instrument_id: i, member_id: m, date: "2025-01-05", type: "buy", units: 10, price: 12.345, amount: 123.45 });
    await addTransaction({ instrument_id: i, member_id: m, date: "2025-01-06", type: "sell", units: -1, amount: -0.025 });
    const txns = await holdingTransactions(i, m);
    expect(txns.map((t) => [t.date, t.amount_minor, t.source])).toEqual([
      ["2025-01-06", -2, "manual"],
      ["2025-01-05", 12345, "manual"],
    ]);
  });

  test("editing a synced dividend's amount notes the units it was edited for", async () => {
    const m = await saveMember({ name: "Asha" });
    const i = await fund();
    await addTransaction({ instrument_id: i, member_id: m, date: "2025-01-01", type: "buy", units: 12.5, amount: 1000 });
    await addTransaction({ instrument_id: i, member_id: m, date: "2025-02-01", type: "buy", units: 0.1234567, amount: 10 });
    db.prepare(
      "INSERT INTO transactions(instrument_id, member_id, date, type, units, amount_minor, note, source, source_ref) VALUES (?,?,?,?,?,?,?,?,?)",
    ).run(i, m, "2025-03-01", "dividend", 0, -5000, "synced", "yahoo-dividend", `div:${i}:${m}:2025-03-01`);
    const div = row("SELECT id FROM transactions WHERE type='dividend'").id as number;

    await updateTransaction({ id: div, date: "2025-03-01", type: "dividend", units: 0, amount: -50 });
    expect(row("SELECT note FROM transactions WHERE id=?", div).note).toBe("synced");

    await updateTransaction({ id: div, date: "2025-03-01", type: "dividend", units: 0, amount: -60 });
    expect(row("SELECT note, amount_minor FROM transactions WHERE id=?", div)).toEqual({
      note: "Edited for 12.623457 units",
      amount_minor: -6000,
    });

    await setDividendAmount(div, 70, "by hand");
    expect(row("SELECT note, amount_minor FROM transactions WHERE id=?", div)).toEqual({ note: "by hand", amount_minor: -7000 });
  });

  test("deleting a synced dividend twice remembers its reference once", async () => {
    const m = await saveMember({ name: "Asha" });
    const i = await fund();
    const insert = db.prepare(
      "INSERT INTO transactions(instrument_id, member_id, date, type, amount_minor, source, source_ref) VALUES (?,?,?,?,?,?,?)",
    );
    const ref = `div:${i}:${m}:2025-03-01`;
    const first = Number(insert.run(i, m, "2025-03-01", "dividend", -100, "yahoo-dividend", ref).lastInsertRowid);
    await deleteTransaction(first);
    const second = Number(insert.run(i, m, "2025-03-01", "dividend", -100, "yahoo-dividend", ref).lastInsertRowid);
    await deleteTransaction(second);
    expect(JSON.parse((await getSetting("dividends_dismissed"))!)).toEqual([ref]);
    expect(row("SELECT count(*) AS n FROM transactions").n).toBe(0);
  });

  test("a holding's instrument goes only with its last holder", async () => {
    const a = await saveMember({ name: "Asha" });
    const b = await saveMember({ name: "Vikram" });
    const i = await fund();
    await addTransaction({ instrument_id: i, member_id: a, date: "2025-01-01", type: "buy", units: 1, amount: 10 });
    await addTransaction({ instrument_id: i, member_id: b, date: "2025-01-01", type: "buy", units: 1, amount: 10 });
    db.prepare("INSERT INTO sips(instrument_id, member_id, amount, day, start) VALUES (?,?,?,?,?)").run(i, a, 500, 5, "2025-01-05");
    await deleteHolding(i, a);
    expect(row("SELECT count(*) AS n FROM instruments").n).toBe(1);
    expect(row("SELECT count(*) AS n FROM sips").n).toBe(0);
    await deleteHolding(i, b);
    expect(row("SELECT count(*) AS n FROM instruments").n).toBe(0);
  });

  test("instrument settings and manual prices", async () => {
    const i = await fund();
    await setInstrumentCategory(i, "tax:equity");
    await setFmv2018(i, 123.4);
    expect(row("SELECT category, fmv_2018 FROM instruments WHERE id=?", i)).toEqual({ category: "tax:equity", fmv_2018: 123.4 });
    await setInstrumentCategory(i, null);
    expect(row("SELECT category FROM instruments WHERE id=?", i).category).toBeNull();

    db.prepare("INSERT INTO prices(instrument_id, date, close, prev_close, source) VALUES (?,?,?,?,?)").run(i, "2025-01-02", 10, 9, "Yahoo");
    await setManualPrice(i, "2025-01-02", 11);
    await setManualPrice(i, "2025-01-03", 12);
    expect(db.prepare("SELECT date, close, prev_close, source FROM prices ORDER BY date").all()).toEqual([
      { date: "2025-01-02", close: 11, prev_close: 9, source: "Manual" },
      { date: "2025-01-03", close: 12, prev_close: null, source: "Manual" },
    ]);
  });

  test("documents keep their file details; notes keep their kind", async () => {
    const m = await saveMember({ name: "Asha" });
    const d = await saveDocument({
      member_id: m,
      category: "identity",
      title: "Passport",
      file_name: "passport.pdf",
      mime: "application/pdf",
      size: 1234,
      blob_id: "b-1",
    });
    await saveDocument({ id: d, category: "identity", title: "Passport (renewed)", expiry_date: "2034-01-01", file_name: "x" });
    const [doc] = await listDocuments();
    expect([doc.title, doc.file_name, doc.blob_id, doc.expiry_date]).toEqual(["Passport (renewed)", "passport.pdf", "b-1", "2034-01-01"]);
    await deleteDocument(d);
    expect(await listDocuments()).toEqual([]);

    const n = await saveNote({ kind: "emergency", title: "If something happens", body: "Call…" });
    await saveNote({ kind: "other", title: "Plan", body: "" });
    await saveNote({ id: n, kind: "ignored", title: "Updated", body: "Body" });
    expect((await listNotes("emergency")).map((x) => [x.title, x.kind])).toEqual([["Updated", "emergency"]]);
    expect((await listNotes()).length).toBe(2);
  });

  test("the first-run family is written in one transaction", async () => {
    await writeFirstRunFamily("Rao Family", [
      { name: "Asha Rao", relation: "Self" },
      { name: "Vikram Rao", relation: "Spouse" },
    ]);
    expect(db.prepare("SELECT name, relation, color, sort FROM members ORDER BY sort").all()).toEqual([
      { name: "Asha Rao", relation: "Self", color: "#102A23", sort: 0 },
      { name: "Vikram Rao", relation: "Spouse", color: "#087F5B", sort: 1 },
    ]);
    await expect(getSetting("family_name")).resolves.toBe("Rao Family");
    await expect(getSetting("autolock_minutes")).resolves.toBe("10");

    db.exec("CREATE TRIGGER no_third BEFORE INSERT ON members WHEN (SELECT count(*) FROM members) >= 3 BEGIN SELECT RAISE(ABORT, 'full'); END");
    await expect(
      writeFirstRunFamily("Other", [
        { name: "A", relation: "Self" },
        { name: "B", relation: "Son" },
      ]),
    ).rejects.toMatch(/full/);
    expect(row("SELECT count(*) AS n FROM members").n).toBe(2);
    await expect(getSetting("family_name")).resolves.toBe("Rao Family");
  });
});
