/**
 * Writing a holding back with new data: the dialogs that close, reopen,
 * renew, correct or redeem change only `data` and `is_closed`, and every
 * other column goes back as stored.
 */
import { saveAsset } from "@/data/records";
import { readJsonObject } from "@/engines/json";
import type { EditableAsset } from "./AssetEditor";

type Data = Record<string, unknown>;

/** The data as stored, without what valuation adds on loading. */
export function storedData(asset: Pick<EditableAsset, "data">): Data {
  return { ...readJsonObject(asset.data) };
}

export function writeAssetData(asset: EditableAsset, data: Data, isClosed: boolean): Promise<number> {
  return saveAsset({
    id: asset.id,
    member_id: asset.member_id,
    type: asset.type,
    name: asset.name,
    institution: asset.institution,
    currency: asset.currency || "INR",
    data,
    nominee: asset.nominee,
    notes: asset.notes ?? null,
    is_closed: isClosed ? 1 : 0,
  });
}
