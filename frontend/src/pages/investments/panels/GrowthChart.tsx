/** The holding's value chart with its legend. */
import type { GrowthPoint } from "@/engines/whatIf";

export function GrowthChart(_: { points: GrowthPoint[]; labels: string[]; slotsChosen: boolean[] }) {
  return null;
}
