/** Writing an NPS statement into its account and logging it. */
import { dbExecute, dbQuery, openLedger } from "@/bridge";
import { todayIso } from "@/engines/dates";
import { npsPreview, type ParsedNps } from "@/engines/imports/nps";
import { IMPORT_LOG_SQL } from "./importsCas";
import { saveAsset, type AssetRow } from "./records";

export const npsAssets = () => dbQuery<AssetRow>("SELECT * FROM assets WHERE type = 'nps'");

export async function importNps(s: ParsedNps, memberId: number, fileName: string, today = todayIso()) {
  // Everything this import writes goes into the ledger open as it began, or nowhere.
  const on = await openLedger();
  const { target, data, added, newer } = npsPreview(await npsAssets(), s, memberId);
  const assetId = await saveAsset({
    id: target?.id,
    member_id: target?.member_id ?? memberId,
    type: "nps",
    name: target?.name ?? `NPS Tier ${s.tier}`,
    institution: target?.institution ?? "Protean CRA",
    currency: target?.currency,
    data,
    nominee: target?.nominee,
    notes: target?.notes,
    is_closed: target?.is_closed,
  }, on);
  await dbExecute(IMPORT_LOG_SQL, [
    fileName,
    "NPS",
    s.name ?? s.pran,
    JSON.stringify({ inserted: added, tier: s.tier, value: s.value, period: s.period, newer, on: today }),
  ], on);
  return { assetId, created: !target, added, newer };
}
