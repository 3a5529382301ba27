import type Database from "better-sqlite3";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";

describe.skipIf(!haveSchema)("SIP plans against the ledger schema", () => {
  let db: Database.Database;
  let shell: FakeShell;
  let fund: number;
  // Fund histories are kept for the page's life: every test gets a fresh module.
  let sips: typeof import("./sips");
  const run = (sql: string, ...params: unknown[]) => db.prepare(sql).run(...params);
  const get = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).get(...params) as T;
  const all = <T,>(sql: string, ...params: unknown[]) => db.prepare(sql).all(...params) as T[];
  const sipRows = () => all<{ date: string; units: number; price: number; amount_minor: number; source_ref: string; note: string }>(
    "SELECT date, units, price, amount_minor, source_ref, note FROM transactions WHERE source = 'sip' ORDER BY date",
  );
  const plan = (over: Record<string, unknown> = {}) =>
    sips.saveSip({
      instrumentId: fund,
      memberId: 1,
      folio: "F1",
      amount: 5000,
      frequency: "monthly",
      day: 5,
      start: "2025-01-01",
      end: null,
      status: "active",
      generatedThrough: null,
      stepUp: 0,
      ...over,
    });
  const cas = (date: string, amount: number, folio = "F1") =>
    run(
      "INSERT INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, source, source_ref) VALUES (?, 1, ?, ?, 'sip', ?, 50, ?, 'cas', ?)",
      fund,
      folio,
      date,
      amount / 50,
      Math.round(amount * 100),
      `cas:${date}:${amount}`,
    );

  beforeEach(async () => {
    vi.resetModules();
    sips = await import("./sips");
    db = openLedger();
    run("INSERT INTO members(name) VALUES ('Asha')");
    fund = Number(run("INSERT INTO instruments(kind, name, amfi_code) VALUES ('mf', 'Alpha Fund', '100')").lastInsertRowid);
    shell = installFakeShell({
      ...sqlHandlers(db),
      market_mf_history: () => [
        { date: "2025-01-03", nav: 40 },
        { date: "2025-02-05", nav: 50 },
        { date: "2025-03-05", nav: 62.5 },
      ],
    });
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  test("a plan saves and reads back with its step-up", async () => {
    const id = await plan({ stepUp: 0.1, folio: "" });
    expect(await sips.listSips()).toEqual([
      expect.objectContaining({ id, folio: null, amount: 5000, day: 5, stepUp: 0.1, generatedThrough: null, status: "active" }),
    ]);
    await sips.saveSip({ ...(await sips.listSips())[0], amount: 6000 });
    expect((await sips.listSips())[0].amount).toBe(6000);
  });

  test("due instalments are written at that day's price, once, and wait where no price is known", async () => {
    const id = await plan();
    expect(await sips.generateSipInstalments("2025-04-10")).toBe(3);
    expect(sipRows()).toEqual([
      { date: "2025-01-05", units: 125, price: 40, amount_minor: 500_000, source_ref: `sip:${id}:2025-01-05`, note: "SIP instalment (expected)" },
      { date: "2025-02-05", units: 100, price: 50, amount_minor: 500_000, source_ref: `sip:${id}:2025-02-05`, note: "SIP instalment (expected)" },
      { date: "2025-03-05", units: 80, price: 62.5, amount_minor: 500_000, source_ref: `sip:${id}:2025-03-05`, note: "SIP instalment (expected)" },
    ]);
    // April 5 has no value within a week: the plan stops there and tries again later.
    expect(get("SELECT generated_through FROM sips WHERE id = ?", id)).toEqual({ generated_through: "2025-03-05" });
    const before = get<{ seq: number }>("SELECT seq FROM backup_state").seq;
    expect(await sips.generateSipInstalments("2025-04-10")).toBe(0);
    expect(get<{ seq: number }>("SELECT seq FROM backup_state").seq).toBe(before);
    run("UPDATE sips SET generated_through = NULL WHERE id = ?", id);
    expect(await sips.generateSipInstalments("2025-04-10")).toBe(0);
    expect(sipRows()).toHaveLength(3);
  });

  test("the ledger read for the model holds the instalments written on its way, and is read once when none are due", async () => {
    const { loadLedgerForModel, TXN_STARTS_SQL } = await import("./portfolio");
    await plan();
    const reads = () => shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL).length;
    // The ledger holds no transactions but the plan's instalments.
    const sipDates = (txns: ReadonlyArray<{ date: string }>) => txns.map((t) => t.date);

    const first = await loadLedgerForModel("2025-04-10");
    expect(sipDates(first.txns)).toEqual(["2025-01-05", "2025-02-05", "2025-03-05"]);
    expect(reads()).toBe(2);

    const again = await loadLedgerForModel("2025-04-10");
    expect(sipDates(again.txns)).toHaveLength(3);
    expect(reads()).toBe(3);
  });

  test("a zero value is no price: the plan waits instead of writing endless units", async () => {
    const id = await plan();
    shell.handlers.market_mf_history = () => [{ date: "2025-01-05", nav: 0 }];
    expect(await sips.generateSipInstalments("2025-01-10")).toBe(0);
    expect(get("SELECT generated_through FROM sips WHERE id = ?", id)).toEqual({ generated_through: null });
  });

  test("an instalment a statement already shows is not written again", async () => {
    await plan();
    cas("2025-02-07", 5000);
    await sips.generateSipInstalments("2025-03-01");
    expect(sipRows().map((r) => r.date)).toEqual(["2025-01-05"]);
  });

  test("concurrent generation shares one run", async () => {
    await plan();
    const [a, b] = await Promise.all([sips.generateSipInstalments("2025-04-10"), sips.generateSipInstalments("2025-04-10")]);
    expect([a, b]).toEqual([3, 3]);
    expect(shell.called("market_mf_history")).toHaveLength(1);
  });

  test("pausing and resuming generates nothing for the pause", async () => {
    const id = await plan({ start: "2025-05-01", generatedThrough: "2025-05-05" });
    await sips.setSipStatus(id, "paused");
    await sips.setSipStatus(id, "active", "2025-08-01");
    expect(get("SELECT status, generated_through FROM sips WHERE id = ?", id)).toEqual({ status: "active", generated_through: "2025-07-31" });
    await sips.setSipStatus(id, "stopped", "2025-09-01");
    expect(get("SELECT status, end_date FROM sips WHERE id = ?", id)).toEqual({ status: "stopped", end_date: "2025-09-01" });
  });

  test("a statement replaces matched instalments, flags missed ones and leaves kept and later ones pending", async () => {
    const id = await plan({ start: "2025-01-01" });
    shell.handlers.market_mf_history = () => [1, 2, 3, 4].map((m) => ({ date: `2025-0${m}-05`, nav: 50 }));
    await sips.generateSipInstalments("2025-04-10");
    await sips.generateSipInstalments("2025-04-10");
    cas("2025-01-06", 5000);
    cas("2025-03-05", 5200);
    const kept = get<{ id: number }>("SELECT id FROM transactions WHERE source_ref = ?", `sip:${id}:2025-02-05`);
    const r = await sips.reconcileWithStatement(fund, 1, { from: "2025-01-01", to: "2025-03-31" }, "Alpha Fund");
    expect(r.matched.map((p) => p.auto.date)).toEqual(["2025-01-05"]);
    expect(r.changed.map((p) => p.auto.date)).toEqual(["2025-03-05"]);
    expect(r.missed.map((t) => t.date)).toEqual(["2025-02-05"]);
    expect(r.pending.map((t) => t.date)).toEqual(["2025-04-05"]);
    expect(sipRows().map((t) => [t.date, t.note])).toEqual([
      ["2025-02-05", "Not found in CAS (statement to 2025-03-31)"],
      ["2025-04-05", "SIP instalment (expected)"],
    ]);

    await sips.keepInstalment(kept.id);
    const again = await sips.reconcileWithStatement(fund, 1, { from: "2025-01-01", to: "2025-03-31" }, "Alpha Fund");
    expect(again.missed).toEqual([]);
    expect(again.pending.map((t) => t.date).sort()).toEqual(["2025-02-05", "2025-04-05"]);
  });

  test("deleting a plan takes its instalments along unless told not to", async () => {
    const a = await plan();
    const b = await plan({ folio: "F2" });
    await sips.generateSipInstalments("2025-02-10");
    await sips.deleteSip(a);
    await sips.deleteSip(b, false);
    expect(all("SELECT id FROM sips")).toEqual([]);
    expect(sipRows().map((r) => r.source_ref)).toEqual([`sip:${b}:2025-01-05`, `sip:${b}:2025-02-05`]);
  });
});
