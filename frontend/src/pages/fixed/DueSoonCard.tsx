/** What matures in the next 90 days, soonest first, with a renewal link for deposits. */
import { addDays, daysBetween, dayTile, fmtDate } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { Button, Card, cx } from "@/ui";
import { daysLeftText } from "@/pages/assets/holdingsRows";
import type { FixedRow } from "./fixedRow";
import { FIXED_BLOCKS } from "./fixedTypes";

export function dueSoon(rows: ReadonlyArray<FixedRow>, today: string): FixedRow[] {
  const end = addDays(today, 90);
  return rows
    .filter((r) => !r.closed && r.type !== "apy" && r.due && r.due >= today && r.due <= end)
    .sort((a, b) => (a.due! < b.due! ? -1 : a.due! > b.due! ? 1 : 0));
}

export function DueSoonCard({
  rows,
  today,
  firstName,
  onOpen,
  onRenew,
}: {
  rows: ReadonlyArray<FixedRow>;
  today: string;
  firstName: (memberId: number | null) => string;
  onOpen: (row: FixedRow) => void;
  onRenew: (row: FixedRow) => void;
}) {
  const due = dueSoon(rows, today);
  const amount = (r: FixedRow) => r.atMaturity ?? r.value;
  const total = due.reduce((s, r) => s + amount(r), 0);
  return (
    <Card title="Due in the next 90 days" right={due.length ? <span className="num text-[13px] text-muted">{`${inrShort(total)} across ${due.length}`}</span> : undefined}>
      {due.length === 0 ? (
        <p className="px-5 py-4 text-muted">Nothing matures before {fmtDate(addDays(today, 90))}.</p>
      ) : (
        <ul>
          {due.slice(0, 6).map((r) => {
            const days = daysBetween(today, r.due!);
            const tile = dayTile(r.due!);
            return (
              <li key={r.id} className="flex items-center gap-3 border-t border-line px-5 py-2.5 first:border-t-0">
                <span className={cx("flex w-10 shrink-0 flex-col items-center rounded-md py-1 text-[11px]", days <= 30 ? "bg-soft text-primary" : "bg-sunken text-muted")}>
                  <b className="num text-[15px] leading-none">{tile.day}</b>
                  {tile.mon}
                </span>
                <div className="min-w-0 flex-1">
                  <button type="button" onClick={() => onOpen(r)} className="truncate font-medium text-ink hover:underline">
                    {r.name}
                  </button>
                  <div className="text-[12px] text-muted">
                    {[firstName(r.memberId), FIXED_BLOCKS[r.type]?.short, days === 0 ? "today" : `in ${daysLeftText(days)}`].filter(Boolean).join(" · ")}
                  </div>
                </div>
                <span className="num text-ink">{inr(amount(r))}</span>
                {(r.type === "fd" || r.type === "small_saving") && (
                  <Button variant="link" onClick={() => onRenew(r)} aria-label={`Renew ${r.name}`}>
                    Renew
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {due.length > 6 && <p className="border-t border-line px-5 py-2 text-[13px] text-muted">{due.length - 6} more in the tables below.</p>}
    </Card>
  );
}
