/**
 * The three small writes of one income row's `data` used by the property
 * page. Each keeps every other key of the document as it was.
 */
import { dbExecute, dbQueryOne } from "@/bridge";
import { withRaise, type IncomeRowLike } from "@/engines/income";
import { readJsonObject } from "./records";

export interface IncomeChange {
  end_date?: string | null;
  data?: Record<string, unknown>;
}

export async function updateIncomeRow(id: number, change: (row: IncomeRowLike, data: Record<string, unknown>) => IncomeChange): Promise<void> {
  const row = await dbQueryOne<IncomeRowLike>("SELECT * FROM income WHERE id = ?", [id]);
  if (!row) return;
  const data = readJsonObject(row.data);
  const result = change(row, data);
  const endDate = "end_date" in result ? (result.end_date ?? null) : row.end_date;
  await dbExecute("UPDATE income SET end_date = ?, data = ? WHERE id = ?", [endDate, JSON.stringify(result.data ?? data), id]);
}

export const addRaise = (id: number, from: string, amount: number) =>
  updateIncomeRow(id, (_row, data) => ({ data: withRaise(data, from, amount) }));

export const endIncome = (id: number, date: string) => updateIncomeRow(id, () => ({ end_date: date }));
