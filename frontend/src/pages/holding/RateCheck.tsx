/** Placeholder until the rate check is wired. */
import type { ManualRow } from "@/engines/portfolio";
export function RateCheck(_: { holding: ManualRow; closed: boolean }) {
  return null;
}
