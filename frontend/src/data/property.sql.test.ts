import { haveSchema, withLedger } from "@/test/fakeShell";
import { entryAmountOn, parseEntry, type PropertyEntryRow } from "@/engines/property";
import {
  addEntryChange,
  deleteEntry,
  deleteProperty,
  deleteValuation,
  linkProperty,
  loadProperty,
  loadPropertyParts,
  listProperties,
  recordSale,
  saveEntry,
  saveNewPropertyLedger,
  saveValuation,
  setEntryOverride,
  stopEntry,
  syncPropertyAsset,
  undoSale,
  type LinkTable,
} from "./property";

describe.skipIf(!haveSchema)("the property ledger against the ledger schema", () => {
  const ledger = withLedger();
  beforeEach(() => {
    ledger.db.prepare("INSERT INTO members(id, name) VALUES (1, 'Asha')").run();
  });

  const assetData = (id: number) => JSON.parse((ledger.db.prepare("SELECT data FROM assets WHERE id = ?").get(id) as { data: string }).data);
  const closedFlag = (id: number) => (ledger.db.prepare("SELECT is_closed FROM assets WHERE id = ?").get(id) as { is_closed: number }).is_closed;
  const count = (sql: string, ...params: unknown[]) => (ledger.db.prepare(sql).get(...params) as { n: number }).n;
  const insert = (sql: string, ...params: unknown[]) => Number(ledger.db.prepare(sql).run(...params).lastInsertRowid);

  const flat = {
    member_id: 1,
    type: "real_estate",
    name: "Whitefield flat",
    data: { kind: "Apartment", purchase_price: "50,00,000", purchase_date: "2022-01-01", stamp_duty: 350_000, current_value: 6_675_000, valued_on: "2024-01-01" },
  };

  test("a new property starts its ledger in one go, without stamp duty in its data", async () => {
    insert("INSERT INTO assets(type, name) VALUES ('fd', 'An FD')");
    const id = await saveNewPropertyLedger(flat, "2025-01-01");
    expect(assetData(id)).toEqual({
      kind: "Apartment",
      purchase_price: 5_350_000,
      purchase_date: "2022-01-01",
      current_value: 6_675_000,
      valued_on: "2024-01-01",
      ledger: 1,
    });
    expect(ledger.db.prepare("SELECT asset_id, date, kind, amount FROM property_entries ORDER BY id").all()).toEqual([
      { asset_id: id, date: "2022-01-01", kind: "purchase", amount: 5_000_000 },
      { asset_id: id, date: "2022-01-01", kind: "stamp_registration", amount: 350_000 },
    ]);
    expect(ledger.db.prepare("SELECT asset_id, date, value, source FROM property_values").all()).toEqual([{ asset_id: id, date: "2024-01-01", value: 6_675_000, source: "Own estimate" }]);
  });

  test("without stamp duty or a value only the purchase is entered; an existing row is updated", async () => {
    const id = insert("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'real_estate', 'Old', '{}')");
    const saved = await saveNewPropertyLedger({ ...flat, id, data: { purchase_price: 2_000_000, purchase_date: "2010-05-01", stamp_duty: 0 } }, "2025-01-01");
    expect(saved).toBe(id);
    expect(count("SELECT count(*) AS n FROM property_entries WHERE asset_id = ?", id)).toBe(1);
    expect(count("SELECT count(*) AS n FROM property_values")).toBe(0);
    expect(assetData(id)).toMatchObject({ ledger: 1, purchase_price: 2_000_000, current_value: 2_000_000, valued_on: "2010-05-01" });
    expect(count("SELECT count(*) AS n FROM assets")).toBe(1);
  });

  test("a failure midway leaves no half-made property", async () => {
    ledger.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON property_values BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    await expect(saveNewPropertyLedger(flat, "2025-01-01")).rejects.toBe("disk full");
    expect(count("SELECT count(*) AS n FROM assets")).toBe(0);
    expect(count("SELECT count(*) AS n FROM property_entries")).toBe(0);
  });

  test("two quick corrections made from one stale copy of an entry both survive", async () => {
    const id = await saveNewPropertyLedger(flat, "2025-01-01");
    await saveEntry({ asset_id: id, date: "2024-01-05", kind: "maintenance", amount: 3000, frequency: "monthly" });
    const row = ledger.db.prepare("SELECT * FROM property_entries WHERE kind = 'maintenance'").get() as PropertyEntryRow;
    const stale = parseEntry(row);
    await setEntryOverride(stale, "2024-05", 4200);
    await setEntryOverride(stale, "2024-06", 0);
    await addEntryChange(stale, "2024-09-01", 3300);
    await addEntryChange(stale, "2024-09-01", 3400);
    await setEntryOverride(stale, "2024-05", null);
    const data = JSON.parse((ledger.db.prepare("SELECT data FROM property_entries WHERE id = ?").get(row.id) as { data: string }).data);
    expect(data.overrides).toEqual({ "2024-06": 0 });
    const entry = parseEntry(ledger.db.prepare("SELECT * FROM property_entries WHERE id = ?").get(row.id) as PropertyEntryRow);
    expect(entryAmountOn(entry, "2024-10-05")).toBe(3400);
  });

  test("each write re-derives the asset: entries, corrections, valuations and a sale", async () => {
    const id = await saveNewPropertyLedger(flat, "2025-01-01");
    await saveEntry({ asset_id: id, date: "2024-06-01", kind: "improvement", amount: 650_000 });
    expect(assetData(id)).toMatchObject({ purchase_price: 6_000_000 });

    await saveEntry({ asset_id: id, date: "2024-01-05", kind: "maintenance", amount: 3000, frequency: "monthly", note: "" });
    const row = ledger.db.prepare("SELECT * FROM property_entries WHERE kind = 'maintenance'").get() as PropertyEntryRow;
    expect([row.note, row.data]).toEqual([null, '{"changes":[],"overrides":{}}']);
    const maintenance = parseEntry(row);
    await setEntryOverride(maintenance, "2024-06", 0);
    await addEntryChange(parseEntry(ledger.db.prepare("SELECT * FROM property_entries WHERE id = ?").get(row.id) as PropertyEntryRow), "2025-01-01", 3500);
    await stopEntry(maintenance, "2025-03-31");
    const stored = ledger.db.prepare("SELECT end_date, data FROM property_entries WHERE id = ?").get(row.id) as { end_date: string; data: string };
    expect(stored.end_date).toBe("2025-03-31");
    expect(JSON.parse(stored.data)).toEqual({ changes: [{ from: "2025-01-01", amount: 3500 }], overrides: { "2024-06": 0 } });

    await saveValuation({ asset_id: id, date: "2024-09-01", value: 8_000_000, source: "" });
    await saveValuation({ asset_id: id, date: "2024-10-01", value: 8_100_000, source: "Broker quote", was: "2024-09-01" });
    expect(ledger.db.prepare("SELECT date, value, source FROM property_values WHERE asset_id = ? ORDER BY date").all(id)).toEqual([
      { date: "2024-01-01", value: 6_675_000, source: "Own estimate" },
      { date: "2024-10-01", value: 8_100_000, source: "Broker quote" },
    ]);
    expect(assetData(id)).toMatchObject({ current_value: 8_100_000, valued_on: "2024-10-01" });
    await deleteValuation(id, "2024-10-01");
    expect(assetData(id)).toMatchObject({ valued_on: "2024-01-01" });

    await recordSale(id, { date: "2024-12-01", price: 9_000_000, costs: 100_000, note: "To the Rao family" });
    await recordSale(id, { date: "2024-12-15", price: 9_100_000 });
    expect(ledger.db.prepare("SELECT date, kind, amount, note FROM property_entries WHERE kind IN ('sale', 'sale_cost')").all()).toEqual([
      { date: "2024-12-15", kind: "sale", amount: 9_100_000, note: null },
    ]);
    expect(assetData(id).closed).toEqual({ date: "2024-12-15", amount: 9_100_000 });
    expect(closedFlag(id)).toBe(1);
    await undoSale(id);
    expect(assetData(id).closed).toBeUndefined();
    expect(closedFlag(id)).toBe(0);

    const improvement = ledger.db.prepare("SELECT id FROM property_entries WHERE kind = 'improvement'").get() as { id: number };
    await deleteEntry(improvement.id, id);
    expect(assetData(id)).toMatchObject({ purchase_price: 5_350_000 });
  });

  test("syncing a property that is gone does nothing", async () => {
    await expect(syncPropertyAsset(404)).resolves.toBeUndefined();
  });

  test("loans and rent link by property; broken JSON in any row never breaks loading", async () => {
    const home = await saveNewPropertyLedger(flat, "2025-01-01");
    const loan = insert("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'loan', 'SBI home loan', ?)", JSON.stringify({ kind: "Home loan", principal: 4_000_000 }));
    insert("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'loan', 'Broken', '{oops')");
    const rent = insert("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'rent', 'Flat rent', 25000, 'monthly', '2024-01-01', '{}')");
    insert("INSERT INTO income(member_id, kind, name, amount, frequency, start, data) VALUES (1, 'rent', 'Broken', 1, 'monthly', '2024-01-01', 'nope')");

    await linkProperty("assets", loan, home);
    await linkProperty("income", rent, home);
    await linkProperty("assets", 999, home);
    const parts = (await loadPropertyParts()).get(home)!;
    expect(parts.loans.map((l) => [l.id, l.name, l.data.property_id])).toEqual([[loan, "SBI home loan", home]]);
    expect(parts.rents.map((r) => r.id)).toEqual([rent]);
    expect(parts.entries).toHaveLength(2);

    const view = await loadProperty(home);
    expect(view).toMatchObject({ asset: { id: home, name: "Whitefield flat" }, data: { ledger: 1 }, docs: [] });
    expect(await loadProperty(404)).toBeNull();
    expect(await listProperties()).toEqual([{ id: home, name: "Whitefield flat", member_id: 1 }]);

    await linkProperty("assets", loan, null);
    expect(assetData(loan)).toEqual({ kind: "Home loan", principal: 4_000_000 });
  });

  test("only loans and rent rows can be linked: no other table name reaches the SQL", async () => {
    await expect(linkProperty("members; DROP TABLE assets" as LinkTable, 1, 2)).rejects.toThrow(/can't be linked/);
    await expect(linkProperty("toString" as LinkTable, 1, 2)).rejects.toThrow(/can't be linked/);
    expect(ledger.shell.calls).toEqual([]);
  });

  test("deleting a property unlinks its loans and rent and takes its ledger, in one go", async () => {
    const home = await saveNewPropertyLedger(flat, "2025-01-01");
    const other = await saveNewPropertyLedger({ ...flat, name: "Plot" }, "2025-01-01");
    const loan = insert("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'loan', 'Home loan', ?)", JSON.stringify({ property_id: home, rate: 8.5 }));
    const otherLoan = insert("INSERT INTO assets(member_id, type, name, data) VALUES (1, 'loan', 'Plot loan', ?)", JSON.stringify({ property_id: String(other) }));
    const rent = insert("INSERT INTO income(member_id, kind, name, amount, start, data) VALUES (1, 'rent', 'Rent', 1, '2024-01-01', ?)", JSON.stringify({ property_id: home, tenant: "R" }));

    ledger.db.exec("CREATE TRIGGER refuse BEFORE DELETE ON assets BEGIN SELECT RAISE(ABORT, 'busy'); END");
    await expect(deleteProperty(home)).rejects.toBe("busy");
    expect(assetData(loan).property_id).toBe(home);
    ledger.db.exec("DROP TRIGGER refuse");

    await deleteProperty(home);
    expect(count("SELECT count(*) AS n FROM assets WHERE id = ?", home)).toBe(0);
    expect(count("SELECT count(*) AS n FROM property_entries WHERE asset_id = ?", home)).toBe(0);
    expect(count("SELECT count(*) AS n FROM property_values WHERE asset_id = ?", home)).toBe(0);
    expect(assetData(loan)).toEqual({ rate: 8.5 });
    expect(JSON.parse((ledger.db.prepare("SELECT data FROM income WHERE id = ?").get(rent) as { data: string }).data)).toEqual({ tenant: "R" });
    expect(assetData(otherLoan).property_id).toBe(String(other));
  });
});
