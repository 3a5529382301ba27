/** "Your investments today": what the holdings are worth, what went in, and a card per investment type. */
import { inr, inrChange, inrShort, MINUS, pct } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Card, SignedValue } from "@/ui";
import { INVESTMENT_TYPES, investmentType, positionStats, type InvestmentType } from "./investmentRows";

export function InvestmentsToday({
  positions,
  marketXirr,
  today,
  onJump,
}: {
  positions: ReadonlyArray<Position>;
  /** The model's XIRR over every position, sold ones included. */
  marketXirr: number | null;
  today: string;
  onJump: (type: InvestmentType) => void;
}) {
  const open = positions.filter((p) => !p.closed);
  const value = open.reduce((s, p) => s + p.value, 0);
  const invested = open.reduce((s, p) => s + p.invested, 0);
  const day = open.reduce((s, p) => s + p.dayChange, 0);
  const anySold = positions.some((p) => p.closed);
  const types = INVESTMENT_TYPES.map((t) => {
    const rows = open.filter((p) => investmentType(p) === t.key);
    return { ...t, rows, stats: positionStats(rows, today) };
  }).filter((t) => t.rows.length > 0);

  return (
    <Card pad>
      <div className="flex flex-wrap items-start justify-between gap-6">
        <div className="min-w-0">
          <div className="label-caps">Your investments today</div>
          <div className="num mt-1 text-3xl font-semibold text-ink" data-testid="investments-value">
            {inr(value)}
          </div>
          <p className="mt-1 max-w-2xl text-ink-2">
            You put in {inr(invested)}. It has {value >= invested ? "grown" : "fallen"} by {inr(Math.abs(value - invested))}
            {marketXirr !== null && (
              <>
                , about{" "}
                <b title="XIRR: the yearly return on the dates you actually put money in">
                  {marketXirr < 0 ? MINUS : ""}
                  {pct(Math.abs(marketXirr))}
                </b>{" "}
                a year{anySold && " counting what you've sold"}
              </>
            )}
            .
          </p>
        </div>
        <div className="text-right">
          <div className="num text-xl font-semibold">
            <SignedValue value={day}>{day ? inrChange(day, true) : "—"}</SignedValue>
          </div>
          <div className="text-[13px] text-muted">today</div>
        </div>
      </div>
      {value > 0 && (
        <>
          <div role="img" aria-label={types.map((t) => `${t.label} ${pct(t.stats.value / value, 0)}`).join(", ")} className="mt-5 flex h-2.5 gap-[2px] overflow-hidden rounded-sm">
            {types.map((t) => (
              <span key={t.key} style={{ width: `${(Math.max(0, t.stats.value) / value) * 100}%`, background: t.color }} />
            ))}
          </div>
          <div className="mt-4 grid grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-3">
            {types.map((t) => (
              <button
                key={t.key}
                type="button"
                title={`Go to ${t.label}`}
                onClick={() => onJump(t.key)}
                className="rounded-md border border-border p-3 text-left transition-colors hover:border-primary hover:bg-soft"
              >
                <div className="flex items-center gap-2 text-[13px] text-ink-2">
                  <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: t.color }} />
                  {t.label}
                </div>
                <div className="num mt-1 font-semibold text-ink">
                  {inrShort(t.stats.value)} <span className="text-[12px] font-normal text-muted">{pct(t.stats.value / value, 0)} of total</span>
                </div>
                <div className="num text-[12px]">
                  <SignedValue value={t.stats.gain}>{inrChange(t.stats.gain)}</SignedValue>
                  {t.stats.xirr !== null && <span className="text-muted"> · {pct(t.stats.xirr)} a year</span>}
                </div>
              </button>
            ))}
          </div>
        </>
      )}
    </Card>
  );
}
