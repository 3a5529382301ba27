/**
 * Writing a bank's deposit list into the ledger's FDs, and remembering
 * which column is which for each layout of file.
 */
import { dbExecute, dbQuery, getSetting, openLedger } from "@/bridge";
import { depositData, fdData, layoutSignature, planDeposit, type DepositRow, type Mapping } from "@/engines/imports/deposits";
import { IMPORT_LOG_SQL, type Progress } from "./importsCas";
import { jsonPath, jsonSet } from "./jsonEdit";
import { saveAsset, type AssetRow } from "./records";

export const fdAssets = () => dbQuery<AssetRow>("SELECT * FROM assets WHERE type = 'fd'");

export interface SavedLayout {
  mapping: Mapping;
  bank: string;
}

const MAPS_KEY = "fd_import_maps";

/** The stored choice for this heading layout; anything unreadable counts as none. */
export async function savedMapping(header: readonly string[]): Promise<SavedLayout | null> {
  let maps: unknown;
  try {
    maps = JSON.parse((await getSetting(MAPS_KEY)) ?? "");
  } catch {
    return null;
  }
  if (!maps || typeof maps !== "object" || Array.isArray(maps)) return null;
  const entry = (maps as Record<string, unknown>)[layoutSignature(header)];
  if (!entry || typeof entry !== "object") return null;
  const { mapping, bank } = entry as { mapping?: unknown; bank?: unknown };
  if (!mapping || typeof mapping !== "object" || Array.isArray(mapping)) return null;
  const clean: Mapping = {};
  for (const [k, v] of Object.entries(mapping)) if (typeof v === "number" && Number.isInteger(v) && v >= 0) clean[k as keyof Mapping] = v;
  return { mapping: clean, bank: typeof bank === "string" ? bank : "" };
}

/** Remembers the columns and bank of this layout, changing only its own entry of the stored maps. */
export function saveMapping(header: readonly string[], layout: SavedLayout) {
  return jsonSet({ setting: MAPS_KEY }, jsonPath(layoutSignature(header)), { mapping: layout.mapping, bank: layout.bank });
}

const bySuffix = (account: string | null) => {
  const bare = (account ?? "").replace(/\s+/g, "");
  return bare ? ` ${bare.slice(-4)}` : "";
};

export async function importDeposits(rows: readonly DepositRow[], bank: string, memberId: number, fileName: string, onProgress?: Progress) {
  // Everything this import writes goes into the ledger open as it began, or nowhere.
  const on = await openLedger();
  const counts = { created: 0, updated: 0, renewed: 0 };
  const ordered = [...rows].sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : 0));
  for (const [i, row] of ordered.entries()) {
    onProgress?.(i, ordered.length);
    const plan = planDeposit(await fdAssets(), row);
    if (plan.kind === "same" || plan.kind === "conflict") continue;
    const a = plan.asset;
    await saveAsset({
      id: a?.id,
      member_id: a?.member_id ?? memberId,
      type: "fd",
      name: a?.name ?? `${bank || "Bank"} FD${bySuffix(row.account_no)}`,
      institution: a?.institution ?? (bank || null),
      currency: a?.currency,
      data: depositData(a ? fdData(a) : {}, row, plan.kind),
      nominee: a?.nominee,
      notes: a?.notes,
      is_closed: a?.is_closed,
    }, on);
    if (plan.kind === "new") counts.created++;
    else if (plan.kind === "update") counts.updated++;
    else counts.renewed++;
  }
  await dbExecute(IMPORT_LOG_SQL, [fileName, "FD", bank || null, JSON.stringify(counts)], on);
  return counts;
}
