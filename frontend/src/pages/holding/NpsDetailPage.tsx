import type { HoldingPageProps } from "./holdingContext";
export function NpsDetailPage(_: HoldingPageProps) {
  return null;
}
