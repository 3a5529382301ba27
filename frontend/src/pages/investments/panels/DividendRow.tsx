/** One payout: where it came from, units × the amount a share, its yield on cost, and the amount that reached the bank. */
import { useEffect, useState } from "react";
import { setDividendAmount, type TransactionRow } from "@/data/records";
import { costPerUnitBefore, dividendYield, unitsHeldBefore, unitsText } from "@/engines/corporateActions";
import { fmtDate } from "@/engines/dates";
import { yieldText } from "@/engines/holdingNotices";
import { fmtForeign, fmtNum, fmtUnits, parseAmount } from "@/engines/money";
import { cx, useToast, failureToast } from "@/ui";
import { isRupee } from "../holdingText";

const perShareFormat = new Intl.NumberFormat("en-IN", { minimumFractionDigits: 2, maximumFractionDigits: 4 });

export const isBeforeTds = (t: Pick<TransactionRow, "source" | "note">) => t.source === "yahoo-dividend" && t.note === "Before TDS";

function origin(t: TransactionRow): string {
  if (t.source === "yahoo-dividend") return t.note === "Before TDS" ? "before TDS" : "edited";
  return t.source === "cas" ? "from CAS" : "entered by you";
}

export function costText(v: number, currency: string | null | undefined): string {
  return isRupee(currency) ? `₹${fmtNum(v, 2)}` : fmtForeign(v, String(currency));
}

const amountText = (minor: number) => String(Math.abs(minor) / 100);

export function DividendRow({
  row,
  transactions,
  currency,
  money,
  onChanged,
}: {
  row: TransactionRow;
  transactions: ReadonlyArray<TransactionRow>;
  currency: string | null | undefined;
  money: (amount: number) => string;
  onChanged: () => void | Promise<void>;
}) {
  const toast = useToast();
  const [text, setText] = useState(amountText(row.amount_minor));
  useEffect(() => setText(amountText(row.amount_minor)), [row.amount_minor]);
  const held = unitsHeldBefore(transactions, row.date);
  const received = Math.abs(row.amount_minor) / 100;
  const workedOut = !(row.price && row.price > 0);
  const perShare = !workedOut ? (row.price as number) : held > 0 ? received / held : null;
  const yieldOn = dividendYield(transactions, row);
  const cost = costPerUnitBefore(transactions, row.date);

  const save = async () => {
    const amount = parseAmount(text);
    if (amount === null || amount <= 0 || Math.round(amount * 100) === Math.abs(row.amount_minor)) {
      setText(amountText(row.amount_minor));
      return;
    }
    try {
      await setDividendAmount(row.id, amount, row.source === "yahoo-dividend" ? `Edited for ${unitsText(held)} units` : row.note);
      await onChanged();
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <tr className="border-t border-line">
      <td className="px-3 py-2 whitespace-nowrap">
        <div>{fmtDate(row.date)}</div>
        <div className="text-[12px] text-muted">{origin(row)}</div>
      </td>
      <td className="hidden px-3 py-2 text-right md:table-cell">
        {held > 0 && perShare !== null ? (
          <>
            <div className="num">
              {fmtUnits(held)} × {perShareFormat.format(perShare)}
              {workedOut && <span title="Worked out from the amount you entered"> *</span>}
            </div>
            {yieldOn !== null && (
              <div
                className="text-[12px] text-muted"
                title="Dividend per share ÷ the average price you paid for the shares held then (the oldest counted as sold first)"
              >
                {yieldText(yieldOn)} on {cost !== null ? `avg ${costText(cost, currency)}` : "cost"}
              </div>
            )}
          </>
        ) : (
          <span className="text-muted">—</span>
        )}
      </td>
      <td className="px-3 py-2 text-right">
        <input
          aria-label={`Amount received on ${fmtDate(row.date)} (${money(received)})`}
          className={cx(
            "num h-8 w-28 rounded-md border bg-elevated px-2 text-right text-[13px] text-ink",
            isBeforeTds(row) ? "border-dashed border-control" : "border-control/60",
          )}
          value={text}
          inputMode="decimal"
          onChange={(e) => setText(e.target.value)}
          onBlur={() => void save()}
          onKeyDown={(e) => {
            if (e.key === "Enter") e.currentTarget.blur();
          }}
        />
      </td>
    </tr>
  );
}
