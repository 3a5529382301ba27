/**
 * SIP plans in the ledger: saving and pausing them, turning due
 * instalments into expected purchases at that day's price, and replacing
 * those with the real purchases a statement brings.
 */
import { dbBatch, dbExecute, dbQuery, dbQueryOne, openLedger, type LedgerRef, type Statement } from "@/bridge";
import { addDays, todayIso } from "@/engines/dates";
import {
  dueInstalments,
  reconcileInstalments,
  sipFromRow,
  type Period,
  type Reconciliation,
  type SipPlan,
  type SipStatus,
  type SipTxn,
} from "@/engines/sips";
import { singleFlight } from "./concurrency";
import type { InstrumentRow } from "./market";
import { priceOnDate } from "./priceRefresh";
import type { TransactionRow } from "./records";

export const EXPECTED_NOTE = "SIP instalment (expected)";
export const KEPT_NOTE = "SIP instalment (kept by you)";

export const sipRef = (planId: number, date: string) => `sip:${planId}:${date}`;

export async function listSips(): Promise<SipPlan[]> {
  return (await dbQuery("SELECT * FROM sips ORDER BY id")).map(sipFromRow);
}

export type SipInput = Omit<SipPlan, "id"> & { id?: number | null };

export async function saveSip(plan: SipInput): Promise<number> {
  const params = [
    plan.instrumentId,
    plan.memberId,
    plan.folio || null,
    plan.amount,
    plan.frequency,
    plan.day,
    plan.start,
    plan.end || null,
    plan.status,
    JSON.stringify({ stepUp: plan.stepUp || 0 }),
  ];
  if (plan.id) {
    await dbExecute(
      "UPDATE sips SET instrument_id=?, member_id=?, folio=?, amount=?, frequency=?, day=?, start=?, end_date=?, status=?, data=? WHERE id=?",
      [...params, plan.id],
    );
    return plan.id;
  }
  const r = await dbExecute(
    "INSERT INTO sips(instrument_id, member_id, folio, amount, frequency, day, start, end_date, status, data, generated_through) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
    [...params, plan.generatedThrough ?? null],
  );
  return r.last_insert_id;
}

/** Resuming marks everything up to yesterday as handled, so a pause generates nothing afterwards. */
export function setSipStatus(id: number, status: SipStatus, today = todayIso()) {
  if (status === "active") {
    return dbExecute("UPDATE sips SET status='active', generated_through = max(coalesce(generated_through, ''), ?) WHERE id=?", [
      addDays(today, -1),
      id,
    ]);
  }
  if (status === "stopped") {
    return dbExecute("UPDATE sips SET status='stopped', end_date = coalesce(end_date, ?) WHERE id=?", [today, id]);
  }
  return dbExecute("UPDATE sips SET status=? WHERE id=?", [status, id]);
}

export const keepInstalment = (transactionId: number) =>
  dbExecute("UPDATE transactions SET note=? WHERE id=?", [KEPT_NOTE, transactionId]);

export function deleteSip(id: number, withInstalments = true) {
  const statements: Statement[] = [];
  if (withInstalments) statements.push({ sql: "DELETE FROM transactions WHERE source='sip' AND source_ref LIKE ?", params: [`sip:${id}:%`] });
  statements.push({ sql: "DELETE FROM sips WHERE id=?", params: [id] });
  return dbBatch(statements);
}

const EVERYTHING: Period = { from: "0000-01-01", to: "9999-12-31" };

const asSipTxn = (t: TransactionRow): TransactionRow & SipTxn => ({ ...t, amount: t.amount_minor / 100 });

async function generateForPlan(on: LedgerRef, plan: SipPlan, through: string): Promise<number> {
  const due = dueInstalments(plan, through);
  if (!due.length) return 0;
  const instrument = await dbQueryOne<InstrumentRow>("SELECT * FROM instruments WHERE id=?", [plan.instrumentId]);
  if (!instrument) return 0;
  const real = await dbQuery<TransactionRow>(
    "SELECT * FROM transactions WHERE instrument_id=? AND member_id=? AND source != 'sip' AND units > 0",
    [plan.instrumentId, plan.memberId],
  );
  const expected = due.map((d) => ({ ...d, folio: plan.folio }));
  const r = reconcileInstalments(expected, real.map(asSipTxn), EVERYTHING);
  const present = new Set([...r.matched, ...r.changed].map((p) => p.auto.date));
  const statements: Statement[] = [];
  let mark = plan.generatedThrough;
  for (const d of due) {
    if (!present.has(d.date)) {
      const price = await priceOnDate(instrument, d.date).catch(() => null);
      if (!price || !(price.price > 0)) break;
      statements.push({
        sql:
          "INSERT OR IGNORE INTO transactions(instrument_id, member_id, folio, date, type, units, price, amount_minor, note, source, source_ref)\n" +
          "VALUES (?,?,?,?, 'sip', ?,?,?, ?, 'sip', ?)",
        params: [plan.instrumentId, plan.memberId, plan.folio, d.date, d.amount / price.price, price.price, Math.round(d.amount * 100), EXPECTED_NOTE, sipRef(plan.id, d.date)],
      });
    }
    mark = d.date;
  }
  const inserts = statements.length;
  if (mark !== plan.generatedThrough) statements.push({ sql: "UPDATE sips SET generated_through=? WHERE id=?", params: [mark, plan.id] });
  if (!statements.length) return 0;
  const results = await dbBatch(statements, on);
  return results.slice(0, inserts).reduce((s, x) => s + x.changes, 0);
}

async function generateAll(today: string): Promise<number> {
  const on = await openLedger();
  const through = addDays(today, -1);
  let written = 0;
  for (const plan of await listSips()) {
    if (plan.status === "active") written += await generateForPlan(on, plan, through);
  }
  return written;
}

/** Writes every due instalment up to yesterday as an expected purchase; overlapping calls share one run. */
export const generateSipInstalments: (today?: string) => Promise<number> = singleFlight((today: string = todayIso()) =>
  generateAll(today),
);

export type StatementReconciliation = Reconciliation<TransactionRow & SipTxn, TransactionRow & SipTxn> & {
  instrumentId: number;
  memberId: number;
  name: string;
};

/**
 * After a statement: expected instalments that found their real purchase
 * go, those the statement's period should have shown are flagged, and
 * the ones the user kept stay pending.
 */
export async function reconcileWithStatement(
  instrumentId: number,
  memberId: number,
  period: Period | null,
  name: string,
  on?: LedgerRef,
): Promise<StatementReconciliation> {
  const rows = (await dbQuery<TransactionRow>("SELECT * FROM transactions WHERE instrument_id=? AND member_id=?", [instrumentId, memberId])).map(asSipTxn);
  const span = period ?? { from: "", to: "" };
  const r = reconcileInstalments(
    rows.filter((t) => t.source === "sip"),
    rows.filter((t) => t.source === "cas"),
    span,
  );
  const kept = r.missed.filter((t) => (t.note ?? "").includes("kept by you"));
  const missed = r.missed.filter((t) => !kept.includes(t));
  const result = { ...r, missed, pending: [...r.pending, ...kept], instrumentId, memberId, name };
  const statements: Statement[] = [
    ...[...r.matched, ...r.changed].map((p) => ({ sql: "DELETE FROM transactions WHERE id=?", params: [p.auto.id] })),
    ...missed.map((t) => ({ sql: "UPDATE transactions SET note=? WHERE id=?", params: [`Not found in CAS (statement to ${span.to})`, t.id] })),
  ];
  if (statements.length) await dbBatch(statements, on);
  return result;
}
