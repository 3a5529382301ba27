/** What falls due in the next 90 days. */
import { memo } from "react";
import { Link } from "react-router";
import { dayTile } from "@/engines/dates";
import { inrShort } from "@/engines/money";
import type { PortfolioModel } from "@/engines/portfolio";
import { Card } from "@/ui";

export const ComingUpCard = memo(function ComingUpCard({ events }: { events: PortfolioModel["events"] }) {
  return (
    <Card title="Coming up" sub="Next 90 days">
      {events.length === 0 ? (
        <p className="px-5 py-4 text-[13px] text-muted">Nothing due. Maturities, premiums, EMIs and expiring documents show here.</p>
      ) : (
        <ul className="divide-y divide-line">
          {events.slice(0, 6).map((e, i) => {
            const tile = dayTile(e.date);
            const body = (
              <>
                <span className="flex w-10 shrink-0 flex-col items-center rounded-md bg-sunken py-1 leading-tight">
                  <span className="num text-[15px] font-semibold text-ink">{tile.day}</span>
                  <span className="text-[10.5px] text-muted uppercase">{tile.mon}</span>
                </span>
                <span className="min-w-0 flex-1">
                  <span className="block truncate text-[13px] font-medium text-ink">{e.title}</span>
                  <span className="block truncate text-[12px] text-muted">{e.detail}</span>
                </span>
                <span className="num shrink-0 text-[13px] font-semibold text-ink">{e.amount === null ? "—" : inrShort(e.amount)}</span>
              </>
            );
            return (
              <li key={`${e.date}-${i}`}>
                {e.to ? (
                  <Link to={e.to} className="flex items-center gap-3 px-4 py-2.5 hover:bg-sunken">
                    {body}
                  </Link>
                ) : (
                  <div className="flex items-center gap-3 px-4 py-2.5">{body}</div>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
});
