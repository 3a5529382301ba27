/**
 * Deposit rate cards: the fixed-deposit rates a bank published on a day,
 * per tenor band (general rates, smallest amount band). Three banks ship
 * with the program as data files in ./fdRates; the user adds cards of any
 * bank, kept as a JSON list in the setting `fd_rate_cards`. A user card
 * replaces the built-in card of the same bank, scheme and day.
 *
 * Cards answer which card was in force when a deposit was opened, the best
 * rate it offered for the deposit's term, and which day count a bank
 * publishes. Rates are percent a year, as printed.
 */
import { addDays, addMonths } from "./dates";
import { DAY_COUNTS, type DayCount } from "./deposits";
import hdfcFile from "./fdRates/hdfc.json";
import kotakFile from "./fdRates/kotak.json";
import sbiFile from "./fdRates/sbi.json";
import { count } from "./plural";

export type CardScheme = "domestic" | "nre";

export interface RateSlab {
  from: string;
  to: string;
  to_exclusive?: boolean;
  rate: number;
  special?: string;
}

export interface RateCard {
  scheme: CardScheme;
  effective: string;
  effective_basis: "stated" | "snapshot" | "user";
  source?: string;
  note?: string;
  seen_until?: string;
  slabs: RateSlab[];
  /** Set on cards of the merged list that come from the setting. */
  user?: boolean;
}

/** A card as kept in the setting. */
export interface UserCard extends RateCard {
  bank: string;
  bank_name?: string;
}

export interface InterestMethod {
  day_count: DayCount;
  source: string;
  note?: string;
}

export interface Bank {
  bank: string;
  name: string;
  aliases: string[];
  interest_method?: InterestMethod;
  cards: RateCard[];
}

const EXTRA_ALIASES: Readonly<Record<string, string[]>> = {
  sbi: ["sbi", "state bank", "state bank of india"],
  hdfc: ["hdfc", "hdfc bank"],
  kotak: ["kotak", "kotak mahindra", "kotak bank", "kotak mahindra bank"],
};

function bankFromFile(file: unknown): Bank | null {
  if (!file || typeof file !== "object") return null;
  const f = file as Record<string, unknown>;
  if (typeof f.bank !== "string" || !Array.isArray(f.cards)) return null;
  const own = Array.isArray(f.aliases) ? f.aliases.filter((a): a is string => typeof a === "string") : [];
  const aliases = [...new Set([...own, ...(EXTRA_ALIASES[f.bank] ?? [])])];
  const bank: Bank = { bank: f.bank, name: typeof f.name === "string" ? f.name : f.bank, aliases, cards: f.cards as RateCard[] };
  if (f.interest_method && typeof f.interest_method === "object") bank.interest_method = f.interest_method as InterestMethod;
  return bank;
}

/** The built-in banks, in file order. */
export const BUILTIN_BANKS: ReadonlyArray<Bank> = [hdfcFile, kotakFile, sbiFile]
  .map(bankFromFile)
  .filter((b): b is Bank => b !== null);

// ----------------------------------------------------------------- tenors

export interface Tenor {
  y: number;
  m: number;
  d: number;
}

const TENOR = /^(?:(\d+)y)?(?:(\d+)m)?(?:(\d+)d)?$/;

/** "1y16d", "6m1d", "400d" (any case, spaces ignored); null when it has none of the three parts. */
export function parseTenor(text: string | null | undefined): Tenor | null {
  const t = String(text ?? "").toLowerCase().replace(/\s+/g, "");
  const m = TENOR.exec(t);
  if (!t || !m || (m[1] === undefined && m[2] === undefined && m[3] === undefined)) return null;
  return { y: Number(m[1] ?? 0), m: Number(m[2] ?? 0), d: Number(m[3] ?? 0) };
}

/** The date a tenor after `date`; a text that is not a tenor leaves the date as it is. */
export function addTenor(date: string, tenor: string): string {
  const t = parseTenor(tenor);
  return t ? addDays(addMonths(date, 12 * t.y + t.m), t.d) : date;
}

/** "2 years 1 day"; a text that is not a tenor comes back unchanged. */
export function tenorLabel(tenor: string): string {
  const t = parseTenor(tenor);
  if (!t) return tenor;
  const part = (n: number, unit: string) => (n ? [count(n, unit)] : []);
  return [...part(t.y, "year"), ...part(t.m, "month"), ...part(t.d, "day")].join(" ");
}

export function slabLabel(slab: RateSlab): string {
  if (slab.from === slab.to) return tenorLabel(slab.from);
  return `${tenorLabel(slab.from)} to ${slab.to_exclusive ? "under " : ""}${tenorLabel(slab.to)}`;
}

/** Whether a deposit from `start` maturing on `maturity` falls in the slab's band. */
export function slabCovers(slab: RateSlab, start: string, maturity: string): boolean {
  const low = addTenor(start, slab.from);
  const high = addTenor(start, slab.to);
  return low <= maturity && (slab.to_exclusive ? maturity < high : maturity <= high);
}

/** The covering slab with the highest rate (the first of equal rates), or null. */
export function bestSlab(card: RateCard, start: string, maturity: string): RateSlab | null {
  let best: RateSlab | null = null;
  for (const slab of card.slabs) {
    if (slabCovers(slab, start, maturity) && (!best || slab.rate > best.rate)) best = slab;
  }
  return best;
}

/** The card scheme of a deposit: NRE deposits read NRE cards, resident and NRO the domestic ones, FCNR none. */
export function cardScheme(data: Record<string, unknown>): CardScheme | null {
  const kind = typeof data.account_kind === "string" && data.account_kind ? data.account_kind : "resident";
  if (kind === "fcnr") return null;
  return kind === "nre" ? "nre" : "domestic";
}

// ------------------------------------------------------------------ banks

const normalise = (name: string) =>
  name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .split(" ")
    .filter((w) => w && w !== "ltd" && w !== "limited" && w !== "the")
    .join(" ");

// Each list's names as they are matched, worked out once per list: every deposit of a large ledger
// is matched against every bank each time the model is built.
const namesOfBanks = new WeakMap<ReadonlyArray<Bank>, Array<{ bank: Bank; names: string[] }>>();

function matchedNames<B extends Bank>(banks: ReadonlyArray<B>): Array<{ bank: B; names: string[] }> {
  let names = namesOfBanks.get(banks);
  if (!names) {
    names = banks.map((bank) => ({ bank, names: [bank.bank, bank.name, ...bank.aliases].map((name) => ` ${normalise(name)} `) }));
    namesOfBanks.set(banks, names);
  }
  return names as Array<{ bank: B; names: string[] }>;
}

/** The bank whose key, name or an alias is a whole-word part of the institution text; the longest match wins. */
export function findBank<B extends Bank>(institution: string | null | undefined, banks: ReadonlyArray<B>): B | null {
  if (!institution || !institution.trim()) return null;
  const framed = ` ${normalise(institution)} `;
  let best: B | null = null;
  let bestLength = 0;
  for (const { bank, names } of matchedNames(banks)) {
    for (const n of names) {
      // Framed in spaces: a name that normalises to nothing is "  ".
      if (n.length > 2 && framed.includes(n) && n.length - 2 > bestLength) {
        best = bank;
        bestLength = n.length - 2;
      }
    }
  }
  return best;
}

/** A new bank's key from its typed name: lower case, other characters as single hyphens. */
export function bankKey(name: string): string {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Built-in banks with the user's cards: a user card replaces a built-in card of the same scheme and day. */
export function mergeRateCards(builtIn: ReadonlyArray<Bank>, userCards: ReadonlyArray<UserCard>): Bank[] {
  const banks: Bank[] = builtIn.map((b) => ({ ...b, aliases: [...b.aliases], cards: [...b.cards] }));
  for (const card of userCards) {
    if (!card || typeof card !== "object" || typeof card.bank !== "string" || !card.bank) continue;
    let bank = banks.find((b) => b.bank === card.bank);
    if (!bank) {
      bank = { bank: card.bank, name: card.bank_name || card.bank, aliases: [], cards: [] };
      banks.push(bank);
    }
    const { bank: _key, bank_name: _name, ...rest } = card;
    bank.cards = bank.cards.filter((c) => !(c.scheme === card.scheme && c.effective === card.effective));
    bank.cards.push({ ...rest, slabs: Array.isArray(rest.slabs) ? rest.slabs : [], user: true });
  }
  for (const bank of banks) bank.cards.sort((a, b) => byText(a.scheme, b.scheme) || byText(a.effective, b.effective));
  return banks;
}

/** The card of that scheme in force on a date; null when none had begun or when that card was not found (no slabs). */
export function cardInForce(bank: Bank, scheme: CardScheme, date: string): RateCard | null {
  let found: RateCard | null = null;
  for (const card of bank.cards) {
    if (card.scheme === scheme && card.effective <= date && (!found || card.effective >= found.effective)) found = card;
  }
  return found && found.slabs.length > 0 ? found : null;
}

export function newestCard(bank: Bank, scheme: CardScheme): RateCard | null {
  let found: RateCard | null = null;
  for (const card of bank.cards) {
    if (card.scheme === scheme && card.slabs.length > 0 && (!found || card.effective >= found.effective)) found = card;
  }
  return found;
}

/** True once a date is past the last day the card was seen in force. */
export function cardUnconfirmed(card: RateCard, date: string): boolean {
  return !!card.seen_until && date > card.seen_until;
}

/** The day count the bank of an institution publishes, with the bank's name; null when it publishes none. */
export function publishedMethod(
  institution: string | null | undefined,
  banks: ReadonlyArray<Bank>,
): (InterestMethod & { bank: string }) | null {
  const bank = findBank(institution, banks);
  const method = bank?.interest_method;
  if (!bank || !method || !DAY_COUNTS.includes(method.day_count) || !method.source) return null;
  return { ...method, bank: bank.name };
}

/** An FD without a day count of its own takes the one its bank publishes, as `_day_count`. */
export function withPublishedDayCount(
  type: string,
  institution: string | null | undefined,
  data: Record<string, unknown>,
): Record<string, unknown> {
  if (type !== "fd" || DAY_COUNTS.includes(data.day_count as DayCount)) return data;
  const method = publishedMethod(institution, BUILTIN_BANKS);
  return method ? { ...data, _day_count: method.day_count } : data;
}

// ----------------------------------------------------------- user cards

export const USER_CARDS_KEY = "fd_rate_cards";

/** The setting's text as a list of cards; missing, broken or non-list text is an empty list. */
export function parseUserCards(text: string | null | undefined): UserCard[] {
  if (!text) return [];
  try {
    const list = JSON.parse(text);
    return Array.isArray(list) ? list.filter((c): c is UserCard => !!c && typeof c === "object") : [];
  } catch {
    return [];
  }
}

/** The rows a new card starts from when its bank has no card yet. */
export const DEFAULT_CARD_ROWS: ReadonlyArray<EditorRow> = [
  { from: "1y", to: "2y", exclusive: true, rate: "", special: "" },
  { from: "2y", to: "3y", exclusive: true, rate: "", special: "" },
  { from: "3y", to: "5y", exclusive: true, rate: "", special: "" },
  { from: "5y", to: "10y", exclusive: false, rate: "", special: "" },
];

export interface EditorRow {
  from: string;
  to: string;
  exclusive: boolean;
  rate: string;
  special: string;
}

export interface EditorInput {
  /** The chosen bank's key, or "" with `newBankName` for another bank. */
  bank: string;
  newBankName?: string;
  scheme: CardScheme;
  effective: string;
  rows: ReadonlyArray<EditorRow>;
}

/** The card the editor saves, or the message of the first thing wrong with it. */
export function cardFromEditor(input: EditorInput): UserCard | string {
  const typedName = (input.newBankName ?? "").trim();
  const key = input.bank || bankKey(typedName);
  if (!key) return "Name the bank";
  if (!input.effective) return "Enter the date the card took effect";
  const slabs: RateSlab[] = [];
  for (const [i, row] of input.rows.entries()) {
    const from = row.from.trim();
    const to = row.to.trim();
    const rateText = row.rate.trim();
    if (!from && !to && !rateText) continue;
    if (!parseTenor(from) || !parseTenor(to || from)) return `Row ${i + 1}: write lengths like 1y, 15m, 2y1d or 400d`;
    const rate = Number(rateText);
    if (!rateText || !Number.isFinite(rate) || rate <= 0 || rate > 20) {
      return `Row ${i + 1}: enter the rate as a percentage, like 6.60`;
    }
    const slab: RateSlab = { from, to: to || from, rate };
    if (row.exclusive) slab.to_exclusive = true;
    if (row.special.trim()) slab.special = row.special.trim();
    slabs.push(slab);
  }
  if (!slabs.length) return "Add at least one rate";
  const card: UserCard = { bank: key, scheme: input.scheme, effective: input.effective, effective_basis: "user", slabs };
  if (!input.bank) card.bank_name = typedName;
  return card;
}

/** The user's cards without any of the same bank, scheme and day as `card`, plus `card` when given. */
export function replaceUserCard(cards: ReadonlyArray<UserCard>, card: UserCard, remove = false): UserCard[] {
  const rest = cards.filter((c) => !(c.bank === card.bank && c.scheme === card.scheme && c.effective === card.effective));
  return remove ? rest : [...rest, card];
}
