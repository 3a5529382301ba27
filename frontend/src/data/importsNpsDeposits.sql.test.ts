import { withLedger, haveSchema } from "@/test/fakeShell";
import { parseCsv, parseNpsPdf, parseNpsRows } from "@/engines/imports/nps";
import { NPS_CSV, NPS_PDF_LINES } from "@/engines/imports/testLines";
import type { DepositRow } from "@/engines/imports/deposits";
import { importNps } from "./importsNps";
import { fdAssets, importDeposits, savedMapping, saveMapping } from "./importsDeposits";

describe.skipIf(!haveSchema)("NPS and deposit imports against the ledger schema", () => {
  const ledger = withLedger();
  beforeEach(() => {
    ledger.db.prepare("INSERT INTO members(name) VALUES ('Asha Rao')").run();
  });
  const npsData = () =>
    (ledger.db.prepare("SELECT id, name, institution, data FROM assets WHERE type = 'nps'").all() as Array<{ id: number; name: string; institution: string; data: string }>).map(
      (a) => ({ ...a, data: JSON.parse(a.data) }),
    );

  it("adds a year once, whether its PDF or its CSV comes first or twice", async () => {
    const csv = parseNpsRows(parseCsv(NPS_CSV), "csv");
    const first = await importNps(csv, 1, "nps.csv", "2025-04-10");
    expect(first).toMatchObject({ created: true, added: 3, newer: true });
    expect(await importNps(parseNpsPdf(NPS_PDF_LINES), 1, "nps.pdf", "2025-04-10")).toMatchObject({ created: false, added: 0, assetId: first.assetId });
    expect(await importNps(csv, 1, "nps.csv", "2025-04-10")).toMatchObject({ added: 0 });
    const [acct] = npsData();
    expect(acct).toMatchObject({ name: "NPS Tier I", institution: "Protean CRA", data: { pran: "110012345678", balance: 512345.67, as_of: "2025-03-31" } });
    expect(acct.data.contributions).toHaveLength(3);
    const log = ledger.db.prepare("SELECT format, investor, stats FROM imports ORDER BY id").all() as Array<{ format: string; investor: string; stats: string }>;
    expect(log.map((l) => [l.format, l.investor, JSON.parse(l.stats).inserted])).toEqual([
      ["NPS", "Asha  Rao", 3],
      ["NPS", "Asha Rao", 0],
      ["NPS", "Asha  Rao", 0],
    ]);
  });

  it("keeps tier II apart from tier I of the same PRAN", async () => {
    await importNps(parseNpsRows(parseCsv(NPS_CSV), "csv"), 1, "t1.csv");
    await importNps(parseNpsRows(parseCsv(NPS_CSV.replace(/Tier I Account/g, "Tier II Account")), "csv"), 1, "t2.csv");
    expect(npsData().map((a) => [a.name, a.data.tier, a.data.contributions.length])).toEqual([
      ["NPS Tier I", "I", 3],
      ["NPS Tier II", "II", 3],
    ]);
  });

  const row = (over: Partial<DepositRow>): DepositRow => ({
    line: 1,
    account_no: "5030 0012 3456",
    principal: 100000,
    rate: 7.1,
    start: "2024-04-01",
    maturity: "2025-04-01",
    ...over,
  });

  it("creates, renews within one file, and adds nothing the second time", async () => {
    const rows = [row({ start: "2025-04-01", maturity: "2026-04-01", principal: 107290, line: 2 }), row({}), row({ account_no: null, line: 3, start: "2024-05-01" })];
    expect(await importDeposits(rows, "HDFC Bank", 1, "fd.csv")).toEqual({ created: 2, updated: 0, renewed: 1 });
    expect(await importDeposits(rows, "HDFC Bank", 1, "fd.csv")).toEqual({ created: 0, updated: 0, renewed: 0 });
    const fds = await fdAssets();
    expect(fds.map((a) => [a.name, a.institution, a.member_id])).toEqual([
      ["HDFC Bank FD 3456", "HDFC Bank", 1],
      ["HDFC Bank FD", "HDFC Bank", 1],
    ]);
    const data = JSON.parse(fds[0].data);
    expect(data).toMatchObject({ principal: 107290, start: "2025-04-01", history: [{ principal: 100000, start: "2024-04-01", renewed_on: "2025-04-01" }] });
    expect(ledger.db.prepare("SELECT format, investor, stats FROM imports").all()).toEqual([
      { format: "FD", investor: "HDFC Bank", stats: JSON.stringify({ created: 2, updated: 0, renewed: 1 }) },
      { format: "FD", investor: "HDFC Bank", stats: JSON.stringify({ created: 0, updated: 0, renewed: 0 }) },
    ]);
  });

  it.each([
    ["nothing stored", null, null],
    ["unreadable text", "{oops", null],
    ["a list", "[]", null],
    ["another layout", JSON.stringify({ "x|y": { mapping: { principal: 0 }, bank: "SBI" } }), null],
    ["this layout", JSON.stringify({ "fd no|amount": { mapping: { account_no: 0, principal: 1, rate: "x" }, bank: "Axis Bank" } }), { mapping: { account_no: 0, principal: 1 }, bank: "Axis Bank" }],
  ])("a saved mapping with %s", async (_, stored, want) => {
    if (stored !== null) ledger.db.prepare("INSERT INTO settings(key, value) VALUES ('fd_import_maps', ?)").run(stored);
    expect(await savedMapping(["FD No.", "Amount"])).toEqual(want);
  });
});

describe.skipIf(!haveSchema)("remembered deposit-list layouts", () => {
  const ledger = withLedger();
  const stored = () => JSON.parse((ledger.db.prepare("SELECT value FROM settings WHERE key = 'fd_import_maps'").get() as { value: string }).value);

  it("keeps other layouts, replaces its own, and starts afresh over damaged text", async () => {
    await saveMapping(["FD No.", "Amount"], { mapping: { account_no: 0, principal: 1 }, bank: "Axis Bank" });
    await saveMapping(["Receipt", "Amt"], { mapping: { principal: 1 }, bank: "" });
    await saveMapping(["FD No.", "Amount"], { mapping: { principal: 1 }, bank: "HDFC Bank" });
    expect(stored()).toEqual({
      "fd no|amount": { mapping: { principal: 1 }, bank: "HDFC Bank" },
      "receipt|amt": { mapping: { principal: 1 }, bank: "" },
    });
    expect(await savedMapping(["fd no", "AMOUNT"])).toEqual({ mapping: { principal: 1 }, bank: "HDFC Bank" });
    ledger.db.prepare("UPDATE settings SET value = '{broken' WHERE key = 'fd_import_maps'").run();
    await saveMapping(["Receipt", "Amt"], { mapping: { principal: 0 }, bank: "SBI" });
    expect(stored()).toEqual({ "receipt|amt": { mapping: { principal: 0 }, bank: "SBI" } });
  });
});
