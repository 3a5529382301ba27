/** Loans and rent rows not yet tied to any property, for the property page's link dialog. */
import { dbQuery, dbQueryOne } from "@/bridge";
import type { DocumentRow, IncomeRow } from "./records";

export type LinkKind = "loan" | "rent";

const OPTIONS_SQL: Readonly<Record<LinkKind, string>> = {
  loan: "SELECT id, name FROM assets WHERE type = 'loan' AND is_closed = 0 AND json_extract(data, '$.property_id') IS NULL ORDER BY name",
  rent: "SELECT id, name FROM income WHERE kind = 'rent' AND json_extract(data, '$.property_id') IS NULL ORDER BY name",
};

export const listLinkOptions = (kind: LinkKind) => dbQuery<{ id: number; name: string }>(OPTIONS_SQL[kind]);

/** The documents kept with one asset, newest first. */
export const listAssetDocuments = (assetId: number) =>
  dbQuery<DocumentRow>("SELECT * FROM documents WHERE asset_id = ? ORDER BY created_at DESC", [assetId]);

/** One income row as stored, for the tenant form. */
export const loadIncomeRow = (id: number) => dbQueryOne<IncomeRow>("SELECT * FROM income WHERE id = ?", [id]);
