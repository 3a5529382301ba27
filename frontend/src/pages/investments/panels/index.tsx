/**
 * The holding page's panels: its growth chart with the paths not taken,
 * its capital gains, its dividends and the notices that need a decision.
 * The holding page lays them out; what each shows lives here.
 */
import { CapitalGainsCard } from "./CapitalGainsCard";
import { DemergerNotice } from "./DemergerNotice";
import { DividendsCard } from "./DividendsCard";
import { MissingPriceNotice } from "./MissingPriceNotice";
import { SplitNotice } from "./SplitNotice";
import { SymbolSwitchNotice } from "./SymbolSwitchNotice";
import type { HoldingPanelProps } from "./types";

export type { HoldingPanelProps } from "./types";
export { HoldingGrowthCard } from "./HoldingGrowthCard";
export { PathNotTakenDialog, type PathNotTakenDialogProps, type PathStart } from "./WhatIfDialog";

/** The stacked notices under a share's or ETF's header; `onSetPrice` opens the page's set-price dialog. */
export function HoldingNotices({ position, transactions, onChanged, onSetPrice }: HoldingPanelProps & { onSetPrice: () => void }) {
  const inst = position.instrument;
  if (inst.kind !== "stock" && inst.kind !== "etf") return null;
  return (
    <div className="flex flex-col gap-3 empty:hidden">
      <SymbolSwitchNotice instrument={inst} onChanged={onChanged} />
      <DemergerNotice position={position} transactions={transactions} onChanged={onChanged} />
      <MissingPriceNotice position={position} onSetPrice={onSetPrice} onChanged={onChanged} />
      <SplitNotice position={position} transactions={transactions} onChanged={onChanged} />
    </div>
  );
}

/** Capital gains of the holding; `wide` when it stands alone at full width. */
export function HoldingGainsCard({ position, wide }: HoldingPanelProps & { wide: boolean }) {
  return <CapitalGainsCard position={position} wide={wide} />;
}

/** Dividends of a share or ETF. */
export function HoldingDividendsCard(props: HoldingPanelProps) {
  return <DividendsCard {...props} />;
}
