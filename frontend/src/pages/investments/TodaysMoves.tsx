/** "Today's moves and price freshness": the day's biggest movers and how current the prices are. */
import { useNavigate } from "react-router";
import { shortDisplayName } from "@/engines/displayNames";
import { fmtDate } from "@/engines/dates";
import { inrChange, MINUS } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Badge, Card, SignedValue } from "@/ui";
import { holdingPath } from "@/pages/shared/paths";
import { count } from "@/engines/plural";

/** The day's move as a percentage of yesterday's value: "+1.25%", "−0.40%". */
export function dayPercent(p: Pick<Position, "value" | "dayChange">): string {
  const base = p.value - p.dayChange;
  const r = base > 0 ? p.dayChange / base : 0;
  return `${r < 0 ? MINUS : "+"}${(Math.abs(r) * 100).toFixed(2)}%`;
}

const newest = (rows: Position[], source: string) =>
  rows.filter((p) => p.priceSource === source && p.priceDate).reduce<string | null>((d, p) => (d === null || p.priceDate! > d ? p.priceDate : d), null);

export function TodaysMoves({ positions }: { positions: ReadonlyArray<Position> }) {
  const navigate = useNavigate();
  const open = positions.filter((p) => !p.closed);
  const day = open.reduce((s, p) => s + p.dayChange, 0);
  const movers = open
    .filter((p) => p.dayChange !== 0)
    .sort((a, b) => Math.abs(b.dayChange) - Math.abs(a.dayChange))
    .slice(0, 5);
  const outOfDate = open.filter((p) => p.stale || p.noPrice);
  const amfi = newest(open, "AMFI");
  const quotes = newest(open, "Yahoo");

  return (
    <div className="grid grid-cols-1 gap-5 min-[1180px]:grid-cols-2">
      <Card title="Biggest moves today" right={<SignedValue value={day}>{inrChange(day, true)}</SignedValue>}>
        {movers.length ? (
          <ul>
            {movers.map((p) => (
              <li key={p.key}>
                <button
                  type="button"
                  onClick={() => navigate(holdingPath(p.key))}
                  className="flex w-full items-center justify-between gap-3 border-b border-line px-5 py-2 text-left last:border-b-0 hover:bg-sunken"
                >
                  <span className="truncate text-ink">{shortDisplayName(p.instrument.name)}</span>
                  <span className="num shrink-0 text-right">
                    <SignedValue value={p.dayChange}>
                      {inrChange(p.dayChange, true)} <span className="text-[12px]">{dayPercent(p)}</span>
                    </SignedValue>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="px-5 py-4 text-muted">No price moves yet today.</p>
        )}
      </Card>
      <Card title="Price freshness" sub="Prices never update silently" pad>
        <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-2 text-[13px]">
          <dt className="text-muted">AMFI NAV</dt>
          <dd className="num text-ink">{amfi ? fmtDate(amfi) : "—"}</dd>
          <dt className="text-muted">Market quotes</dt>
          <dd className="num text-ink">{quotes ? fmtDate(quotes) : "—"}</dd>
          <dt className="text-muted">Out of date</dt>
          <dd className="text-ink">
            {outOfDate.length ? (
              <>
                <Badge tone="warning">
                  {count(outOfDate.length, "holding")}
                </Badge>{" "}
                <span className="text-muted">
                  {outOfDate
                    .slice(0, 3)
                    .map((p) => shortDisplayName(p.instrument.name))
                    .join(", ")}
                </span>
              </>
            ) : (
              "None"
            )}
          </dd>
        </dl>
      </Card>
    </div>
  );
}
