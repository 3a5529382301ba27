/** A share or ETF that has gone without a price for more than a week: set its new code, or a price. */
import { useState } from "react";
import { daysBetween, fmtDate, todayIso } from "@/engines/dates";
import type { Position } from "@/engines/portfolio";
import { Button } from "@/ui";
import { NewCodeDialog } from "./NewCodeDialog";
import { NoticeBox } from "./NoticeBox";

const STALE_AFTER_DAYS = 7;

export function missingPrice(position: Pick<Position, "closed" | "priceDate" | "instrument">, today: string): boolean {
  const inst = position.instrument;
  if (position.closed || !inst.symbol || (inst.kind !== "stock" && inst.kind !== "etf")) return false;
  return !position.priceDate || daysBetween(position.priceDate, today) > STALE_AFTER_DAYS;
}

export function MissingPriceNotice({ position, onSetPrice, onChanged }: { position: Position; onSetPrice: () => void; onChanged: () => void | Promise<void> }) {
  const [open, setOpen] = useState(false);
  const inst = position.instrument;
  if (!missingPrice(position, todayIso())) return null;
  const date = position.priceDate;
  return (
    <>
      <NoticeBox
        label="No recent price"
        actions={
          <>
            <Button size="sm" variant="outline" onClick={onSetPrice}>
              Set price
            </Button>
            <Button size="sm" variant="primary" onClick={() => setOpen(true)}>
              Set new code
            </Button>
          </>
        }
      >
        <p>
          <strong>{date ? `No price since ${fmtDate(date)}.` : "No price yet."}</strong> Yahoo has no prices for {inst.symbol}, and no new code was found for it
          {inst.isin ? " by its ISIN" : ""}. It may have been delisted, merged or renamed.
        </p>
        <p className="mt-1 text-[12px] text-muted">
          {date ? `Valued at the last price we had (${fmtDate(date)}).` : "Valued at what you paid until a price is set."} Set the new code if it moved, or a price if
          it's no longer traded.
        </p>
      </NoticeBox>
      {open && <NewCodeDialog instrument={inst} onClose={() => setOpen(false)} onSaved={onChanged} />}
    </>
  );
}
