/**
 * Where each kind of holding is listed. The category pages are the asset
 * catalog's own table, so a new category gets its page in one place.
 */
import { SCREEN_CATEGORIES, type AssetClass, type ScreenCategory } from "@/engines/catalog";

export const CATEGORY_PAGES: Readonly<Record<ScreenCategory, { path: string; label: string }>> = SCREEN_CATEGORIES;

/** The list page of each asset class. */
export const CLASS_PAGES: Readonly<Record<AssetClass, string>> = {
  stocks: "/investments",
  mf_equity: "/investments",
  mf_debt: "/investments",
  retirement: CATEGORY_PAGES.fixed.path,
  fixed: CATEGORY_PAGES.fixed.path,
  cash: CATEGORY_PAGES.fixed.path,
  real_estate: CATEGORY_PAGES.property.path,
  gold: CATEGORY_PAGES.property.path,
  other: CATEGORY_PAGES.property.path,
  insurance: CATEGORY_PAGES.insurance.path,
};

/** The list page of a class key; anything unknown opens the Overview. */
export function classPage(bucket: string): string {
  return (CLASS_PAGES as Readonly<Record<string, string>>)[bucket] ?? "/";
}

/** A holding's page address from its position key ("12:3" → "/investments/12-3"). */
export function holdingPath(positionKey: string): string {
  return `/investments/${positionKey.replace(":", "-")}`;
}
