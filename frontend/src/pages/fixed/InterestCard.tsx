/** Interest the fixed holdings earn this financial year, by type and by member. */
import { Link } from "react-router";
import { derivedOf } from "@/state/portfolioQueries";
import { fyLabel, fyOf } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { interestInFy } from "@/engines/taxRules";
import { Card, paletteColor } from "@/ui";
import type { FixedRow } from "./fixedRow";
import { FIXED_BLOCKS } from "./fixedTypes";

export function interestThisYear(rows: ReadonlyArray<FixedRow>, fy: number) {
  return rows
    .map((r) => {
      let amount = 0;
      try {
        amount = interestInFy({ type: r.type, data: r.h.data }, fy);
      } catch {
        amount = 0;
      }
      return { row: r, amount };
    })
    .filter((x) => Number.isFinite(x.amount) && x.amount >= 1);
}

export function InterestCard({ rows, today, memberName }: { rows: ReadonlyArray<FixedRow>; today: string; memberName: (id: number | null) => string }) {
  const fy = fyOf(today);
  // Kept with the rows of the cached model: a revisit does not work out every holding's interest again.
  const items = derivedOf(rows, `interest:${fy}`, () => interestThisYear(rows, fy));
  const total = items.reduce((s, x) => s + x.amount, 0);
  const byType = new Map<string, number>();
  const byMember = new Map<number | null, number>();
  for (const x of items) {
    byType.set(x.row.type, (byType.get(x.row.type) ?? 0) + x.amount);
    byMember.set(x.row.memberId, (byMember.get(x.row.memberId) ?? 0) + x.amount);
  }
  const types = [...byType].sort((a, b) => b[1] - a[1]);
  return (
    <Card
      title="Interest this year"
      right={
        <Link to="/tax" className="text-[13px] text-primary hover:underline">
          Tax and TDS
        </Link>
      }
      pad
    >
      {items.length === 0 ? (
        <p className="text-muted">No interest from FDs, RDs, post office schemes or bonds in {fyLabel(fy)}.</p>
      ) : (
        <>
          <div className="num text-2xl font-semibold text-ink">{inr(total)}</div>
          <p className="mt-1 text-[13px] text-muted">{fyLabel(fy)}, before tax, projected to 31 March. Added to income at your slab rate.</p>
          <div role="img" aria-label={types.map(([t, v]) => `${FIXED_BLOCKS[t]?.short ?? t} ${inrShort(v)}`).join(", ")} className="mt-4 flex h-2.5 gap-[2px] overflow-hidden rounded-sm">
            {types.map(([t, v], i) => (
              <span key={t} style={{ width: `${(v / total) * 100}%`, background: paletteColor(i) }} />
            ))}
          </div>
          <ul className="mt-2 flex flex-wrap gap-x-4 gap-y-1 text-[13px]">
            {types.map(([t, v], i) => (
              <li key={t} className="inline-flex items-center gap-1.5">
                <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: paletteColor(i) }} />
                <span className="text-ink-2">{FIXED_BLOCKS[t]?.short ?? t}</span>
                <b className="num text-ink">{inrShort(v)}</b>
              </li>
            ))}
          </ul>
          {byMember.size > 1 && (
            <ul className="mt-3 border-t border-line pt-2 text-[13px]">
              {[...byMember].map(([id, v]) => (
                <li key={String(id)} className="flex justify-between py-0.5">
                  <span className="text-ink-2">{id === null ? "Unassigned" : memberName(id)}</span>
                  <span className="num text-ink">{inr(v)}</span>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </Card>
  );
}
