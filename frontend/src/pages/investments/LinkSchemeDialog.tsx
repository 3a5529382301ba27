import type { InstrumentRow } from "@/engines/portfolio";
export function LinkSchemeDialog(_: { instrument: InstrumentRow; onClose: () => void; onLinked: () => void | Promise<void> }) {
  return null;
}
