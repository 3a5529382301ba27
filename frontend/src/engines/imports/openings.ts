/**
 * Keeping a statement's balance rows from counting a holding twice.
 *
 * An opening row (a registrar statement that starts mid-way) or a snapshot
 * row (a depository statement, or a folio without transactions in the
 * period) says how many units the member held on a date. The ledger may
 * already explain some or all of them: an earlier statement's
 * transactions, an earlier snapshot, rows the user typed. Such a row
 * therefore carries only the units the ledger cannot explain. The other
 * way round, a statement reaching further back than one imported before
 * explains part of that statement's opening row, which shrinks by as much
 * and goes at zero. Rows the user entered are never changed.
 */
import type { CasFormat, CasRow } from "./cas";

export interface LedgerTxn {
  id: number;
  date: string;
  type: string;
  units: number;
  amount_minor: number;
  folio: string | null;
  source: string;
  source_ref: string | null;
}

export interface OpeningChange {
  id: number;
  /** Null removes the row. */
  units: number | null;
  amount_minor: number;
}

export interface SchemePlan {
  /** Rows to insert with their references; an opening row may carry fewer units than the statement's. */
  rows: Array<{ row: CasRow; ref: string }>;
  /** Rows of this statement the ledger already has (by reference), or opening units it already explains. */
  known: number;
  changes: OpeningChange[];
  warning: string | null;
}

const UNIT_EPS = 0.0005;
const SALE_GAP = 0.01;
const fix3 = (n: number) => n.toFixed(3);
const paise = (rupees: number) => Math.round(rupees * 100) / 100;

/**
 * What one scheme of a statement adds to the ledger. `held` are the
 * member's rows of the instrument; `known` the references already stored
 * anywhere in the ledger.
 */
export function planSchemeRows(input: {
  format: CasFormat;
  name: string;
  folio: string | null;
  rows: readonly CasRow[];
  refs: readonly string[];
  held: readonly LedgerTxn[];
  known: ReadonlySet<string>;
}): SchemePlan {
  const { format, rows, refs, known } = input;
  // Depositories print folios their own way, so their rows compare per instrument.
  const scope = input.held.filter((t) => format === "NSDL_CDSL" || !t.folio || !input.folio || t.folio === input.folio);
  const plan: SchemePlan = { rows: [], known: 0, changes: [], warning: null };

  rows.forEach((row, i) => {
    const ref = refs[i];
    if (known.has(ref)) {
      plan.known++;
      return;
    }
    if (!row.opening) {
      plan.rows.push({ row, ref });
      return;
    }
    const before = scope.filter((t) => t.date < row.date).reduce((s, t) => s + t.units, 0);
    const demerged = input.held.filter((t) => t.type === "demerger_in").reduce((s, t) => s + t.units, 0);
    const all = input.held.reduce((s, t) => s + t.units, 0);
    if (demerged > 0 && row.units <= all + 1e-6) {
      plan.known++;
      return;
    }
    if (before - row.units > SALE_GAP) {
      plan.warning = `${input.name}: the ledger holds ${fix3(before)} units, the statement ${fix3(row.units)}; a sale may be missing.`;
      return;
    }
    const need = row.units - before;
    if (need <= UNIT_EPS) {
      plan.known++;
      return;
    }
    const cost = (row.price ?? 0) * row.units;
    plan.rows.push({ row: need === row.units ? row : { ...row, units: need, balance: need, amount: paise((cost * need) / row.units) }, ref });
  });

  // Statements imported earlier that start later: what this one adds before their start they no longer need.
  const added = plan.rows.map((r) => r.row);
  if (added.length) {
    const later = scope
      .filter((t) => t.source === "cas" && t.type === "opening" && added.some((r) => r.date < t.date))
      .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id));
    let absorbed = 0;
    for (const t of later) {
      const addedBefore = added.filter((r) => r.date < t.date).reduce((s, r) => s + r.units, 0);
      const cut = Math.min(t.units, Math.max(0, addedBefore - absorbed));
      if (cut <= 0) continue;
      absorbed += cut;
      const left = t.units - cut;
      plan.changes.push(
        left <= UNIT_EPS
          ? { id: t.id, units: null, amount_minor: 0 }
          : { id: t.id, units: left, amount_minor: Math.round((t.amount_minor * left) / t.units) },
      );
    }
  }
  return plan;
}
