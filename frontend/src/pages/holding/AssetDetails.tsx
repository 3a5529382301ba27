/** Every recorded field of a holding, then its nominee and notes. */
import { Link } from "react-router";
import { ASSET_TYPE_BY_KEY, visibleFields } from "@/engines/catalog";
import { readJsonObject } from "@/engines/json";
import type { AssetRow } from "@/engines/portfolio";
import { Card } from "@/ui";
import { fieldLabel } from "@/pages/assets/assetForm";
import { fieldText } from "@/pages/assets/fieldText";

const present = (v: unknown) => v !== undefined && v !== null && String(v).trim() !== "";

export function AssetDetails({ asset, names }: { asset: AssetRow; names: ReadonlyMap<number, string> }) {
  const t = ASSET_TYPE_BY_KEY[asset.type];
  if (!t) return null;
  const data = readJsonObject(asset.data);
  const unit = asset.type === "savings" && asset.currency && asset.currency !== "INR" ? asset.currency : "₹";
  const rows = visibleFields(asset.type, data).filter((f) => f.key !== t.idField && present(data[f.key]));
  return (
    <Card title="Details" pad>
      <dl className="grid grid-cols-1 gap-x-6 gap-y-3 sm:grid-cols-2">
        {rows.map((f) => (
          <div key={f.key}>
            <dt className="text-[12px] text-muted">{fieldLabel(f, data, unit)}</dt>
            <dd className="text-ink">
              {f.kind === "property" ? (
                <Link className="text-primary hover:underline" to={`/property/${Number(data[f.key])}`}>
                  {names.get(Number(data[f.key])) ?? "A property"}
                </Link>
              ) : (
                fieldText(f, data[f.key], unit === "₹" ? "INR" : unit)
              )}
            </dd>
          </div>
        ))}
        {t.nominee !== "hidden" && (
          <div>
            <dt className="text-[12px] text-muted">Nominee</dt>
            <dd className={asset.nominee ? "text-ink" : t.nominee === "flag" ? "text-warning" : "text-muted"}>{asset.nominee || "Not set"}</dd>
          </div>
        )}
      </dl>
      {typeof asset.notes === "string" && asset.notes.trim() && <p className="mt-4 whitespace-pre-wrap text-ink-2">{asset.notes}</p>}
    </Card>
  );
}
