/** How complete the ledger is, and the next things to tidy up. */
import { memo } from "react";
import { Check } from "lucide-react";
import { Link } from "react-router";
import type { PortfolioModel } from "@/engines/portfolio";
import { Card, cx } from "@/ui";
import { count } from "@/engines/plural";

export const LedgerCompletenessCard = memo(function LedgerCompletenessCard({ p }: { p: Pick<PortfolioModel, "completeness" | "checks"> }) {
  const percent = Math.round(p.completeness * 100);
  const open = p.checks.filter((c) => !c.done);
  const done = p.checks.filter((c) => c.done);
  return (
    <Card title="Ledger completeness" sub={`${count(open.length, "thing")} to tidy up`} pad>
      <div className="flex items-baseline gap-2">
        <span className="num text-3xl font-semibold text-ink">{percent}%</span>
        <span className="text-muted">complete</span>
      </div>
      <div
        role="progressbar"
        aria-label="Ledger completeness"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
        className="mt-2 h-1.5 overflow-hidden rounded-full bg-line"
      >
        <div className="h-full rounded-full bg-primary" style={{ width: `${percent}%` }} />
      </div>
      <ul className="mt-3 space-y-0.5">
        {[...open.slice(0, 6), ...done].map((c) => (
          <li key={c.id}>
            <Link to={c.to} className="flex gap-2.5 rounded-md px-1.5 py-1.5 hover:bg-sunken">
              <span
                aria-hidden
                className={cx(
                  "mt-0.5 flex size-4 shrink-0 items-center justify-center rounded-full border",
                  c.done ? "border-primary bg-primary text-on-primary" : "border-control",
                )}
              >
                {c.done && <Check className="size-3" strokeWidth={3} />}
              </span>
              <span className="min-w-0">
                <span className={cx("block text-[13px]", c.done ? "text-muted" : "font-medium text-ink")}>{c.label}</span>
                {!c.done && c.detail && <span className="block text-[12px] text-muted">{c.detail}</span>}
              </span>
            </Link>
          </li>
        ))}
      </ul>
    </Card>
  );
});
