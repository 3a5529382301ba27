import { asset, emptySnapshot, instrument, txn } from "@/test/ledgerSnapshot";
import { accountTitle, displayName } from "./attention";
import { buildPortfolio, type LedgerSnapshot } from "./portfolio";

const AS_OF = "2025-06-30";
const model = (s: LedgerSnapshot, member: number | null = null) => buildPortfolio(s, member, AS_OF);
const check = (s: LedgerSnapshot, id: string, member: number | null = null) => model(s, member).checks.find((c) => c.id === id);

describe("names", () => {
  it.each([
    ["50100123456789", "HDFC Bank", "HDFC Bank FD ··6789"],
    ["5010-0123 4567", null, "FD ··4567"],
    ["Emergency fund", "HDFC Bank", "Emergency fund"],
    ["SB/12345678", "SBI", "SBI FD ··5678"],
    ["AB12345", "SBI", "AB12345"],
  ])("%s at %s shows as %s", (name, institution, shown) => {
    expect(displayName(name, institution, "FD")).toBe(shown);
  });

  it("gives the title and suffix apart", () => {
    expect(accountTitle("50100123456789", "HDFC Bank", "FD")).toEqual({ title: "HDFC Bank FD", suffix: "··6789" });
    expect(accountTitle("Gold coins", null, "Gold")).toEqual({ title: "Gold coins", suffix: null });
  });
});

describe("events", () => {
  it("lists documents expired or expiring within 90 days, and no further", () => {
    const documents = [
      { id: 1, member_id: 2, title: "Passport", expiry_date: "2025-05-20" },
      { id: 2, member_id: null, title: "Home policy", expiry_date: "2025-09-28" },
      { id: 3, member_id: 1, title: "Licence", expiry_date: "2025-09-29" },
    ];
    const events = model(emptySnapshot({ documents })).events;
    expect(events.map((e) => [e.title, e.detail])).toEqual([
      ["Passport expired", "Meera · in vault"],
      ["Home policy expires", "Family · in vault"],
    ]);
    // One member's view keeps only that member's documents.
    expect(model(emptySnapshot({ documents }), 2).events.map((e) => e.title)).toEqual(["Passport expired"]);
  });

  it("shows a loan's end without an amount and a health renewal as a premium", () => {
    const s = emptySnapshot({
      assets: [
        asset(1, "loan", { principal: 100000, rate: 10, start: "2024-09-05", months: 12 }, { name: "Car loan", institution: "HDFC Bank" }),
        asset(2, "health", { premium: 25000, next_due: "2024-07-15", sum_insured: 500000 }, { name: "Family floater", institution: "Star Health" }),
      ],
    });
    const events = model(s).events;
    expect(events.find((e) => e.kind === "maturity")).toMatchObject({ date: "2025-08-05", title: "Car loan ends", amount: null, detail: "Ravi · Loan" });
    expect(events.find((e) => e.kind === "premium")).toMatchObject({ date: "2025-07-15", title: "Renewal: Family floater", amount: 25000, detail: "Ravi · Star Health" });
    expect(events.find((e) => e.kind === "emi")).toMatchObject({ date: "2025-07-05", title: "EMI: Car loan", to: "/loans/1" });
  });
});

describe("checks", () => {
  const fd = (over = {}) => asset(1, "fd", { principal: 1000, rate: 7, start: "2025-01-01", maturity: "2026-01-01" }, over);

  it.each<[string, Partial<LedgerSnapshot>, string, { label: string; detail?: string; done: boolean }]>([
    ["no assets and no folios", {}, "nominees", { label: "Nominees recorded", done: false }],
    ["a deposit naming a nominee", { assets: [fd()] }, "nominees", { label: "Nominees recorded", detail: "Every policy, deposit and folio names a nominee", done: true }],
    [
      "four holdings without one",
      {
        assets: [fd({ nominee: " " }), fd({ id: 2, nominee: null, name: "50100123456789", institution: "HDFC Bank" })],
        instruments: [instrument(9, { kind: "mf", name: "Alpha Fund - Growth", isin: "INF1" })],
        folios: [
          { folio: "77", isin: "INF1", member_id: 1, nominees: '[""]' },
          { folio: "88", isin: "INF2", member_id: 1, nominees: null },
        ],
      },
      "nominees",
      { label: "4 holdings have no nominee set", detail: "fd 1, HDFC Bank FD ··6789, Alpha Fund (77) +1 more", done: false },
    ],
    [
      "a balance older than 180 days",
      { assets: [asset(1, "epf", { balance: 1, as_of: "2024-12-31" }, { name: "EPF" })] },
      "balances",
      { label: "1 balance not updated in 6 months", detail: "EPF", done: false },
    ],
    ["no statement and no fund", {}, "cas", { label: "Import your mutual fund CAS", done: false }],
    [
      "no statement but a fund",
      { instruments: [instrument(1, { kind: "mf" })], txns: [txn(1, 1, "2025-01-01", 1, 10)] },
      "cas",
      { label: "Import your mutual fund CAS", detail: "Bring in every folio and transaction at once", done: false },
    ],
    ["a statement 45 days old", { lastImport: "2025-05-16 10:00:00" }, "cas", { label: "CAS imported recently", detail: "Last import 16 May 2025", done: true }],
    ["no cover", {}, "cover", { label: "Record your life cover", done: false }],
    [
      "a short emergency sheet",
      { notes: [{ id: 1, kind: "emergency", body: "  Call Meera.  " }] },
      "emergency",
      { label: "Write the emergency sheet", done: false },
    ],
    [
      "a full emergency sheet",
      { notes: [{ id: 1, kind: "emergency", body: "Policies in the blue file; the bank locker key is with Meera." }] },
      "emergency",
      { label: "Emergency sheet written", detail: "Your family knows what to do", done: true },
    ],
    [
      "two documents",
      { documents: [1, 2].map((id) => ({ id, member_id: 1, title: `D${id}`, expiry_date: null })) },
      "docs",
      { label: "2 documents in the vault", detail: "Encrypted on this device", done: false },
    ],
    ["never backed up", {}, "backup", { label: "Back up your ledger", detail: "Encrypted backup to Google Drive or a USB drive", done: false }],
    [
      "backed up automatically yesterday",
      { settings: { gdrive_refresh_token: "t", last_drive_backup_at: "2025-06-29T22:00:00.000Z", last_backup_at: "2025-01-01T00:00:00+00:00" } },
      "backup",
      { label: "Backed up automatically", detail: "To Google Drive after every change", done: true },
    ],
    [
      "automatic backup switched off, last one 40 days ago",
      { settings: { gdrive_refresh_token: "t", gdrive_auto: "0", last_drive_backup_at: "2025-05-21T10:00:00.000Z" } },
      "backup",
      { label: "Back up your ledger", detail: "Last backup 21 May 2025", done: false },
    ],
    [
      "a share without a price for a week",
      { instruments: [instrument(1, { name: "Old Co - Equity" })], txns: [txn(1, 1, "2025-01-01", 1, 10)], prices: [{ instrument_id: 1, date: "2025-06-20", close: 9, prev_close: null, source: "Yahoo" }] },
      "dead-prices",
      { label: "1 holding has no price since 20 Jun 2025", detail: "Old Co · may be delisted or renamed", done: false },
    ],
    [
      "a fund priced six days ago",
      { instruments: [instrument(1, { kind: "mf", name: "Alpha Fund", symbol: null })], txns: [txn(1, 1, "2025-01-01", 1, 10)], prices: [{ instrument_id: 1, date: "2025-06-24", close: 9, prev_close: null, source: "AMFI" }] },
      "prices",
      { label: "1 price is out of date", detail: "Alpha Fund", done: false },
    ],
    [
      "an NRI with a resident account",
      { members: [{ id: 1, name: "Ravi", residency: "nri" }], assets: [asset(1, "savings", { balance: 1 }, { name: "Savings" }), asset(2, "savings", { balance: 1, account_kind: "nre" })] },
      "nri",
      { label: "1 resident account held by an NRI", detail: "Savings: banks must convert these to NRO", done: false },
    ],
  ])("%s", (_, over, id, expected) => {
    expect(check(emptySnapshot(over), id)).toMatchObject(expected);
  });

  it("leaves out the price, exchange-rate and NRI checks that do not apply", () => {
    expect(model(emptySnapshot()).checks.map((c) => c.id)).toEqual(["nominees", "balances", "cas", "cover", "emergency", "docs", "backup"]);
  });

  it("links a single dead price to its holding, several to the list", () => {
    const s = emptySnapshot({ instruments: [instrument(4)], txns: [txn(4, 2, "2025-01-01", 1, 10)] });
    expect(check(s, "dead-prices")).toMatchObject({ label: "1 holding has no price", to: "/investments/4-2" });
    expect(check(s, "prices")).toMatchObject({ label: "Prices are up to date", detail: "Updated recently", done: true });
  });
});

describe("net worth change", () => {
  const snap = (date: string, assets: number) => ({ date, member_id: 0, assets, liabilities: 0, invested: 0 });
  const s = (snapshots: ReturnType<typeof snap>[]) => emptySnapshot({ snapshots, assets: [asset(1, "savings", { balance: 1000 })] });

  it("measures from the latest snapshot a month old", () => {
    expect(model(s([snap("2025-05-01", 100), snap("2025-05-31", 400), snap("2025-06-15", 900)])).change).toEqual({ delta: 600, since: "2025-05-31", days: 30 });
  });

  it("measures from the earliest when none is a month old, and not at all within a week", () => {
    expect(model(s([snap("2025-06-22", 100), snap("2025-06-23", 200), snap("2025-06-25", 300)])).change).toEqual({ delta: 900, since: "2025-06-22", days: 8 });
    expect(model(s([snap("2025-06-24", 100)])).change).toBeNull();
  });

  it("reads a member's own snapshots", () => {
    const m = model({ ...s([snap("2025-05-01", 100)]), snapshots: [{ ...snap("2025-05-01", 100), member_id: 1 }] }, 1);
    expect(m.change).toEqual({ delta: 900, since: "2025-05-01", days: 60 });
  });
});
