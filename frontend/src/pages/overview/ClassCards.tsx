/** One card per main asset class: its value and how it moved today, this month and this year. */
import { memo } from "react";
import { ArrowRight } from "lucide-react";
import { Link } from "react-router";
import { inr, inrShort } from "@/engines/money";
import { SignedValue } from "@/ui";
import { movePct, type ClassCard, type Figure } from "./classCards";
import { count } from "@/engines/plural";

function FigureCell({ label, figure, loading, missing }: { label: string; figure: Figure | null; loading: boolean; missing: string }) {
  let body;
  if (loading) body = <span className="text-muted">…</span>;
  else if (!figure)
    body = (
      <span className="text-muted" title={missing}>
        —
      </span>
    );
  else
    body = (
      <>
        <SignedValue value={figure.amount}>{inrShort(Math.abs(figure.amount))}</SignedValue>
        {figure.pct !== null && Math.abs(figure.amount) >= 0.5 && <span className="num block text-[11.5px] text-muted">{movePct(figure.pct)}</span>}
      </>
    );
  return (
    <div className="min-w-0">
      <div className="text-[11.5px] text-muted">{label}</div>
      <div className="truncate text-[12.5px] whitespace-nowrap">{body}</div>
    </div>
  );
}

export const ClassCards = memo(function ClassCards({ cards, ytdLabel, loading }: { cards: readonly ClassCard[]; ytdLabel: string; loading: boolean }) {
  if (!cards.length) return null;
  return (
    <div className="grid grid-cols-[repeat(auto-fit,minmax(210px,1fr))] gap-4" data-testid="class-cards">
      {cards.map((c) => {
        const ytdMissing = c.excluded ? "Left out of growth in Settings" : "No history yet";
        const realEstate = c.def.key === "real_estate";
        const note = c.def.key === "fd" || c.def.key === "post_office" ? "Day = interest earned today" : realEstate ? "Valued by you, not priced daily" : null;
        return (
          <Link
            key={c.def.key}
            to={c.def.path}
            className="group flex flex-col rounded-lg border border-border bg-surface p-4 hover:border-primary"
          >
            <div className="flex items-center gap-2 text-[13px]">
              <span aria-hidden className="size-2.5 rounded-full" style={{ background: c.def.color }} />
              <span className="font-semibold text-ink">{c.def.label}</span>
              {c.estimated && (
                <span className="text-[11px] text-warning" title="Some past values are estimated: no price history yet">
                  est.
                </span>
              )}
              <span className="ml-auto inline-flex items-center gap-1 text-[12px] text-muted group-hover:text-primary">
                View <ArrowRight aria-hidden className="size-3" />
              </span>
            </div>
            <div className="num mt-2 text-xl font-semibold text-ink" title={inr(c.value)}>
              {inrShort(c.value)}
            </div>
            <div className="text-[12px] text-muted">
              {count(c.count, c.def.nouns[0], c.def.nouns[1])}
            </div>
            <div className="mt-3 grid grid-cols-3 gap-2 border-t border-line pt-2.5">
              {realEstate ? (
                <>
                  <FigureCell label="Since buy" figure={c.sinceBuy} loading={false} missing="Add what you paid to see the gain since purchase" />
                  <FigureCell label={ytdLabel} figure={c.ytd} loading={loading} missing={ytdMissing} />
                </>
              ) : (
                <>
                  <FigureCell label="Day" figure={c.day} loading={loading && !c.def.buckets} missing="No price move today" />
                  <FigureCell label="MTD" figure={c.mtd} loading={loading} missing={ytdMissing} />
                  <FigureCell label={ytdLabel} figure={c.ytd} loading={loading} missing={ytdMissing} />
                </>
              )}
            </div>
            {note && <div className="mt-2 text-[11.5px] text-faint">{note}</div>}
          </Link>
        );
      })}
    </div>
  );
});
