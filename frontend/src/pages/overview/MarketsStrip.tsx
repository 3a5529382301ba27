/** Today's market indicators from the last refresh's cache. */
import { memo } from "react";
import { fmtDate } from "@/engines/dates";
import { fmtNum, MINUS, pct } from "@/engines/money";
import { indicatorRows, readIndicatorCache } from "@/engines/priceRefresh";
import { SignedValue } from "@/ui";
import { stripAgeText } from "./marketsText";

/** "+1.2%", "−1.2%": the app's minus sign, never a hyphen. */
const onePct = (v: number | null) => {
  if (v === null) return "—";
  const text = (Math.abs(v) * 100).toFixed(1);
  return `${v < 0 && Number(text) !== 0 ? MINUS : "+"}${text}%`;
};

export const MarketsStrip = memo(function MarketsStrip({ settings }: { settings: Readonly<Record<string, string>> }) {
  if (settings.market_strip_hidden === "1") return null;
  const cache = readIndicatorCache(settings.market_indicators);
  const rows = indicatorRows(cache);
  if (!rows.some((r) => r.level !== null)) return null;
  // Said under the strip, not only in each tile's tooltip: a price's age is part of what it means.
  const age = stripAgeText(
    rows.map((r) => r.date),
    cache?.fetchedAt,
  );
  return (
    <div data-testid="markets-strip">
      <div className="grid grid-cols-2 gap-px overflow-hidden rounded-lg border border-border bg-line min-[640px]:grid-cols-3 min-[1000px]:grid-cols-5">
        {rows.map((r) => (
          <div
            key={r.indicator.symbol}
            className="bg-surface px-4 py-2.5"
            title={`${r.indicator.name}${r.date ? ` · close or last price on ${fmtDate(r.date)}` : " · couldn't be fetched"}`}
          >
            <div className="flex items-baseline justify-between gap-2 text-[12px]">
              <span className="truncate font-medium text-ink-2">{r.indicator.name}</span>
              <SignedValue value={r.dayPct}>{pct(r.dayPct === null ? null : Math.abs(r.dayPct), 2)}</SignedValue>
            </div>
            <div className="num text-[15px] font-semibold text-ink">{r.level === null ? "—" : fmtNum(r.level, 2)}</div>
            <div className="num text-[11.5px] text-muted">
              MTD {onePct(r.mtdPct)} · YTD {onePct(r.ytdPct)}
            </div>
          </div>
        ))}
      </div>
      {age && <p className="mt-1.5 text-right text-[12px] text-muted">{age}</p>}
    </div>
  );
});
