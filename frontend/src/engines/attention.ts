/**
 * What needs the family's attention: the dated events of the next 90 days
 * (maturities, premiums and instalments due, documents expiring), the
 * completeness checks whose done share is the ledger's score, and how net
 * worth moved over about a month according to the stored snapshots.
 *
 * Computed inside the portfolio model from the same snapshot and the same
 * member filter.
 */
import { ASSET_TYPE_BY_KEY, assetPath, type ValueContext } from "./catalog";
import { addDays, daysBetween, fmtDate, toIsoDate } from "./dates";
import { inrShort } from "./money";
import type { Check, Event, LedgerSnapshot, ManualRow, NetWorthChange, PortfolioModel, Position } from "./portfolioTypes";

export type { Check, Event, NetWorthChange } from "./portfolioTypes";
import { count } from "./plural";

const HORIZON_DAYS = 90;

// ----------------------------------------------------------------- names

const compact = (name: string) => name.replace(/[\s-]/g, "");

/** A name that reads as an account number: 8+ letters, digits and "/", at least 70 % digits. */
export function isAccountLike(name: string): boolean {
  const s = compact(name);
  if (s.length < 8 || !/^[A-Za-z0-9/]+$/.test(s)) return false;
  const digits = s.replace(/[^0-9]/g, "").length;
  return digits / s.length >= 0.7;
}

/** Title and "··1234" suffix of an account-like name; the name itself and null otherwise. */
export function accountTitle(name: string, institution: string | null | undefined, short: string): { title: string; suffix: string | null } {
  if (!isAccountLike(name)) return { title: name, suffix: null };
  const inst = (institution ?? "").trim();
  return { title: inst ? `${inst} ${short}` : short, suffix: `··${compact(name).slice(-4)}` };
}

/** "HDFC Bank FD ··6789" for an account number; other names as they are. */
export function displayName(name: string, institution: string | null | undefined, short: string): string {
  const t = accountTitle(name, institution, short);
  return t.suffix ? `${t.title} ${t.suffix}` : t.title;
}

const rowName = (r: ManualRow) => displayName(r.asset.name, r.asset.institution, r.typeLabel);

/** First three, then " +n more". */
function firstThree(names: ReadonlyArray<string>): string {
  const head = names.slice(0, 3).join(", ");
  return names.length > 3 ? `${head} +${names.length - 3} more` : head;
}

const blank = (v: unknown) => typeof v !== "string" || v.trim() === "";
const nameUpToDash = (name: string) => name.split(" - ")[0];

// ---------------------------------------------------------------- context

export interface AttentionContext {
  goldPerGram: number | null;
  rates: ValueContext["rates"];
  fx: (currency: string) => number;
}

/** The catalog's value of a row on another date, converted like the row; null when it has none. */
function valueOnDate(row: ManualRow, date: string, ctx: AttentionContext): number | null {
  const type = ASSET_TYPE_BY_KEY[row.asset.type];
  if (!type) return null;
  const currency = row.asset.currency || "INR";
  const fx = (c: string) => {
    const r = ctx.fx(c);
    return Number.isFinite(r) ? r : 0;
  };
  try {
    let v = type.value(row.data, { asOf: date, goldPerGram: ctx.goldPerGram, rates: ctx.rates, fx, currency }).value;
    if (currency !== "INR" && row.asset.type !== "savings") v *= fx(currency);
    return Number.isFinite(v) ? v : null;
  } catch {
    return null;
  }
}

// ------------------------------------------------------------- the whole

export function portfolioAttention(
  snapshot: LedgerSnapshot,
  model: PortfolioModel,
  ctx: AttentionContext,
): { events: Event[]; checks: Check[]; completeness: number; change: NetWorthChange | null } {
  const memberId = model.memberId;
  const names = new Map(snapshot.members.map((m) => [m.id, m.name]));
  const memberLabel = (id: number | null) => (id === null ? "Family" : (names.get(id) ?? "Family"));
  const docs = snapshot.documents.filter((d) => memberId === null || d.member_id === memberId);
  const events = upcomingEvents(model, docs, memberLabel, ctx);
  const checks = completenessChecks(snapshot, model, docs);
  const done = checks.filter((c) => c.done).length;
  return { events, checks, completeness: checks.length ? done / checks.length : 0, change: netWorthChange(snapshot, model) };
}

/** What the prices check says when no price is out of date: when the refresh last delivered. */
export function pricesUpdatedDetail(updated: string | null | undefined): string {
  return `Updated ${updated ? updated.slice(0, 16).replace("T", " ") : "recently"}`;
}

// ------------------------------------------------------------------ events

function upcomingEvents(
  model: PortfolioModel,
  docs: LedgerSnapshot["documents"],
  memberLabel: (id: number | null) => string,
  ctx: AttentionContext,
): Event[] {
  const asOf = model.asOf;
  const horizon = addDays(asOf, HORIZON_DAYS);
  const events: Event[] = [];
  for (const row of model.manual) {
    const a = row.asset;
    const to = assetPath(a.type, a.id);
    const name = rowName(row);
    if (row.maturity && row.maturity >= asOf && row.maturity <= horizon) {
      let amount: number | null = null;
      if (!row.liability) {
        const then = valueOnDate(row, row.maturity, ctx);
        amount = then !== null && then > 0 ? then : row.value;
      }
      events.push({
        date: row.maturity,
        title: `${name}${row.liability ? " ends" : " matures"}`,
        detail: `${memberLabel(a.member_id)} · ${row.typeLabel}`,
        amount,
        kind: "maturity",
        to,
      });
    }
    const type = ASSET_TYPE_BY_KEY[a.type];
    let due = null;
    try {
      due = type?.nextDue(row.data, asOf) ?? null;
    } catch {
      due = null;
    }
    if (due && due.date <= horizon) {
      const institution = (a.institution ?? "").trim();
      events.push({
        date: due.date,
        title: `${due.label}: ${name}`,
        detail: memberLabel(a.member_id) + (institution ? ` · ${institution}` : ""),
        amount: due.amount,
        kind: a.type === "loan" ? "emi" : "premium",
        to,
      });
    }
  }
  for (const d of docs) {
    if (!d.expiry_date || d.expiry_date > horizon) continue;
    events.push({
      date: d.expiry_date,
      title: `${d.title} ${d.expiry_date < asOf ? "expired" : "expires"}`,
      detail: `${memberLabel(d.member_id)} · in vault`,
      amount: null,
      kind: "expiry",
      to: "/vault",
    });
  }
  return events.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

// ------------------------------------------------------------------ checks

/** Recorded nominees: "[]", quotes and spaces alone name nobody. */
const noNominees = (text: string | null) => (text ?? "").replace(/[[\]"\s]/g, "") === "";

/** Consolidated statements only: deposit lists and NPS statements say nothing about folios. */
export const CAS_FORMATS = ["CAMS_KFIN", "NSDL_CDSL"] as const;

function completenessChecks(snapshot: LedgerSnapshot, model: PortfolioModel, docs: LedgerSnapshot["documents"]): Check[] {
  const asOf = model.asOf;
  const settings = snapshot.settings;
  const checks: Check[] = [];
  const owned = model.manual.filter((r) => !r.liability);

  // 1. Nominees.
  const folios = snapshot.folios.filter((f) => model.memberId === null || f.member_id === model.memberId);
  const fundByIsin = new Map(snapshot.instruments.filter((i) => i.isin).map((i) => [i.isin!, i]));
  const unnamed = [
    ...owned.filter((r) => ASSET_TYPE_BY_KEY[r.asset.type]?.nominee === "flag" && blank(r.asset.nominee)).map(rowName),
    ...folios
      .filter((f) => noNominees(f.nominees))
      .map((f) => {
        const fund = fundByIsin.get(f.isin);
        return fund ? `${nameUpToDash(fund.name)} (${f.folio})` : `Folio ${f.folio}`;
      }),
  ];
  checks.push({
    id: "nominees",
    label: unnamed.length ? `${count(unnamed.length, "holding has", "holdings have")} no nominee set` : "Nominees recorded",
    detail: unnamed.length ? firstThree(unnamed) : "Every policy, deposit and folio names a nominee",
    done: unnamed.length === 0 && owned.length + folios.length > 0,
    to: "/fixed",
  });

  // 2. Old balances.
  const old = model.manual
    .filter((r) => {
      const field = ASSET_TYPE_BY_KEY[r.asset.type]?.asOfField;
      const date = field ? r.data[field] : null;
      return typeof date === "string" && /^\d{4}-\d{2}-\d{2}/.test(date) && daysBetween(date, asOf) > 180;
    })
    .map(rowName);
  checks.push({
    id: "balances",
    label: old.length ? `${count(old.length, "balance")} not updated in 6 months` : "Balances are current",
    detail: old.length ? firstThree(old) : "EPF, PPF, NPS and property values are recent",
    done: old.length === 0,
    to: "/fixed",
  });

  // 3. Statement import.
  const last = snapshot.lastImport;
  const lastDate = last ? last.slice(0, 10) : null;
  const fresh = lastDate !== null && daysBetween(lastDate, asOf) <= 45;
  const hasFund = model.positions.some((p) => p.instrument.kind === "mf");
  checks.push({
    id: "cas",
    label: !lastDate ? "Import your mutual fund CAS" : fresh ? "CAS imported recently" : "Import a fresh CAS statement",
    detail: lastDate
      ? `Last import ${fmtDate(lastDate)}`
      : hasFund
        ? "Bring in every folio and transaction at once"
        : "Ask CAMS or KFintech for a consolidated account statement on their websites",
    done: fresh,
    to: "/import",
  });

  // 4. Life cover.
  const cover = model.totals.lifeCover;
  checks.push({
    id: "cover",
    label: cover > 0 ? "Life cover recorded" : "Record your life cover",
    detail: cover > 0 ? `${inrShort(cover)} across policies` : "Add term or life policies so the family knows the cover",
    done: cover > 0,
    to: "/insurance",
  });

  // 5. Emergency sheet.
  const sheet = snapshot.notes.some((n) => n.kind === "emergency" && String(n.body ?? "").trim().length > 40);
  checks.push({
    id: "emergency",
    label: sheet ? "Emergency sheet written" : "Write the emergency sheet",
    detail: sheet ? "Your family knows what to do" : "A letter on where everything is, if something happens",
    done: sheet,
    to: "/vault?tab=emergency",
  });

  // 6. Documents.
  const n = docs.length;
  checks.push({
    id: "docs",
    label: n ? `${count(n, "document")} in the vault` : "Store key documents in the vault",
    detail: n ? "Encrypted on this device" : "Policies, property papers, IDs, wills",
    done: n >= 3,
    to: "/vault",
  });

  // 7. Backup.
  const backupAt = [settings.last_backup_at, settings.last_drive_backup_at]
    .map((t) => (t ? Date.parse(t) : Number.NaN))
    .filter(Number.isFinite)
    .reduce<number | null>((m, t) => (m === null || t > m ? t : m), null);
  const backupDate = backupAt === null ? null : toIsoDate(new Date(backupAt));
  const age = backupDate === null ? null : daysBetween(backupDate, asOf);
  const automatic = !blank(settings.gdrive_refresh_token) && settings.gdrive_auto !== "0";
  checks.push({
    id: "backup",
    label:
      automatic && age !== null && age <= 1
        ? "Backed up automatically"
        : age !== null && age <= 30
          ? "Backed up this month"
          : "Back up your ledger",
    detail: automatic
      ? "To Google Drive after every change"
      : backupDate
        ? `Last backup ${fmtDate(backupDate)}`
        : "Encrypted backup to Google Drive or a USB drive",
    done: age !== null && age <= 30,
    to: "/settings",
  });

  // 8. Demergers waiting for the new company's shares.
  for (const d of model.demergers) {
    const p = d.position;
    checks.push({
      id: `demerger-${p.key}`,
      label: `${d.demerger.parent.name} demerged: add your ${d.demerger.child.symbol.replace(/\.(NS|BO)$/, "")} shares`,
      detail: `${d.entitlement.units.toLocaleString("en-IN", { maximumFractionDigits: 0 })} shares · from ${fmtDate(d.demerger.record_date)}`,
      done: false,
      to: `/investments/${p.instrument.id}-${p.memberId}`,
    });
  }

  // 9. Shares with no recent price.
  const open = model.positions.filter((p) => !p.closed);
  const dead = model.deadPrices;
  if (dead.length) {
    const oldest = dead.reduce<string | null>((m, p) => (p.priceDate && (m === null || p.priceDate < m) ? p.priceDate : m), null);
    checks.push({
      id: "dead-prices",
      label: `${count(dead.length, "holding has", "holdings have")} no price${oldest ? ` since ${fmtDate(oldest)}` : ""}`,
      detail: `${dead.slice(0, 3).map((p) => nameUpToDash(p.instrument.name)).join(", ")} · may be delisted or renamed`,
      done: false,
      to: dead.length === 1 ? holdingPath(dead[0]) : "/investments",
    });
  }

  // 10. Out-of-date prices.
  if (open.length) {
    const deadSet = new Set(dead);
    const stale = open.filter((p) => (p.stale || p.noPrice) && !deadSet.has(p));
    const updated = settings.prices_updated_at;
    checks.push({
      id: "prices",
      label: stale.length ? `${count(stale.length, "price is", "prices are")} out of date` : "Prices are up to date",
      detail: stale.length
        ? stale.slice(0, 3).map((p) => nameUpToDash(p.instrument.name)).join(", ")
        : pricesUpdatedDetail(updated),
      done: stale.length === 0,
      to: "/investments",
    });
  }

  // 11. Missing exchange rates.
  if (model.missingFx.length) {
    const list = model.missingFx.join(", ");
    checks.push({
      id: "fx",
      label: `No exchange rate for ${list}`,
      detail: `Holdings in ${list} count as zero until rates are fetched. Refresh prices.`,
      done: false,
      to: "/investments",
    });
  }

  // 12. Resident accounts of members living abroad.
  const nri = new Set(
    snapshot.members.filter((m) => (model.memberId === null || m.id === model.memberId) && m.residency === "nri").map((m) => m.id),
  );
  if (nri.size) {
    const resident = model.manual
      .filter(
        (r) =>
          (r.asset.type === "savings" || r.asset.type === "fd") &&
          r.asset.member_id !== null &&
          nri.has(r.asset.member_id) &&
          (blank(r.data.account_kind) ? "resident" : r.data.account_kind) === "resident",
      )
      .map(rowName);
    checks.push({
      id: "nri",
      label: resident.length ? `${count(resident.length, "resident account")} held by an NRI` : "NRI accounts redesignated",
      detail: resident.length
        ? `${resident.slice(0, 3).join(", ")}: banks must convert these to NRO`
        : "Every savings account and FD of an NRI is NRE, NRO or FCNR",
      done: resident.length === 0,
      to: "/fixed",
    });
  }
  return checks;
}

const holdingPath = (p: Position) => `/investments/${p.instrument.id}-${p.memberId}`;

// ------------------------------------------------------------------ change

/** Net worth now against a snapshot a week to a month old. */
function netWorthChange(snapshot: LedgerSnapshot, model: PortfolioModel): NetWorthChange | null {
  const member = model.memberId ?? 0;
  const asOf = model.asOf;
  const candidates = snapshot.snapshots
    .filter((s) => s.member_id === member && s.date < asOf && daysBetween(s.date, asOf) >= 7)
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  if (!candidates.length) return null;
  const monthOld = candidates.filter((s) => daysBetween(s.date, asOf) >= 30);
  const ref = monthOld.length ? monthOld[monthOld.length - 1] : candidates[0];
  return { delta: model.totals.netWorth - (ref.assets - ref.liabilities), since: ref.date, days: daysBetween(ref.date, asOf) };
}
