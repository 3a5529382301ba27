/** The paths of the dialog over time, with their legend. */
import type { PathResult } from "@/engines/whatIf";

export function ValueOverTimeChart(_: { paths: ReadonlyArray<PathResult | null>; labels: string[]; colors: ReadonlyArray<string> }) {
  return null;
}
