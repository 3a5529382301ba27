import { Fragment, useState } from "react";
import type { MemberRow } from "@/engines/portfolio";
import type { Track, YearRowWithDebt } from "@/engines/growth";
import { fmtDate } from "@/engines/dates";
import { inrChange, inrShort, pct } from "@/engines/money";
import { Card, cx, Loading } from "@/ui";
import { useCashPeriodSummary } from "@/state/portfolioQueries";
import { signedPct } from "@/engines/signs";
import { dayMonth } from "@/pages/cashflow/monthText";
import { savedNote } from "./reportText";
import { RiseBar } from "./RiseBar";
import { YearBreakdown } from "./YearBreakdown";
import { YearIncome } from "./YearIncome";
import { Signed } from "@/pages/cashflow/Signed";

/** An opened year's income, from the tracks: asked of them only once a year is opened. */
function OpenYearIncome({ row }: { row: YearRowWithDebt }) {
  const incomeFor = useCashPeriodSummary();
  return <YearIncome row={row} incomeFor={incomeFor} />;
}

const positive = (saved: number, growth: number) => Math.max(0, saved) + Math.max(0, growth);
const negative = (saved: number, growth: number) => -Math.min(0, saved) - Math.min(0, growth);

/** Every year as a row: net worth at both ends, what was saved and earned; a row opens its breakdown. */
export function YearTable({
  rows,
  tracks,
  hasLoans,
  byMember,
  members,
  xirr,
}: {
  rows: ReadonlyArray<YearRowWithDebt>;
  /** What a year's breakdown is worked out from; it waits for them while the table is drawn from kept figures. */
  tracks: ReadonlyArray<Track> | undefined;
  hasLoans: boolean;
  /** The family in view: a year's breakdown goes by member too. */
  byMember: boolean;
  members?: ReadonlyArray<MemberRow>;
  xirr: number | null;
}) {
  const [open, setOpen] = useState<number | null>(null);
  const max = Math.max(1, ...rows.map((r) => positive(r.saved, r.growth)));
  const dip = Math.max(0, ...rows.map((r) => negative(r.saved, r.growth)));
  const saved = rows.reduce((s, r) => s + r.saved, 0);
  const growth = rows.reduce((s, r) => s + r.growth, 0);
  const first = rows[0];
  const last = rows[rows.length - 1];
  const sub = `Open a year to see where it came from: asset classes${hasLoans ? ", loans" : ""}, ${byMember ? "members and " : ""}biggest movers`;
  const cell = "num px-3 py-2 text-right whitespace-nowrap";
  const toggle = (year: number) => setOpen(open === year ? null : year);
  return (
    <Card title="The numbers" sub={sub}>
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead className="text-left text-[12px] text-muted">
            <tr>
              {["Year", "Net worth at start", "You saved", "Your money earned", "Return", "Net worth at end", "Rise"].map((h, i) => (
                <th key={h} className={i ? "px-3 py-2 text-right font-medium" : "px-5 py-2 font-medium"}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {[...rows].reverse().map((r) => {
              const note = savedNote(r, hasLoans);
              return (
                <Fragment key={r.year}>
                  <tr
                    tabIndex={0}
                    aria-expanded={open === r.year}
                    className={cx("cursor-pointer hover:bg-soft", open === r.year && "bg-soft")}
                    onClick={() => toggle(r.year)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") toggle(r.year);
                    }}
                  >
                    <td className="px-5 py-2">
                      <div className="font-medium">{r.label}</div>
                      {r.partial && <div className="text-[11px] text-muted">to {dayMonth(r.b)}</div>}
                    </td>
                    <td className={cell}>{inrShort(r.nwStart)}</td>
                    <td className={cell}>
                      {inrShort(r.saved)}
                      {note && <div className="text-[11px] whitespace-normal text-muted">{note}</div>}
                    </td>
                    <td className={cell}>
                      <Signed value={r.growth} />
                    </td>
                    <td className={cell} title={r.partial ? `Earned from ${fmtDate(r.a)} to ${fmtDate(r.b)}, not annualised` : undefined}>
                      <Signed value={r.ret} format={(n) => pct(n)} zeroBelow={0} />
                      {r.partial && <div className="text-[11px] text-muted">so far</div>}
                    </td>
                    <td className={cell}>
                      {inrShort(r.nwEnd)}
                      {Math.abs(r.corrected) >= 0.5 && <div className="text-[11px] text-muted">{inrChange(r.corrected)} corrected</div>}
                    </td>
                    <td className="px-3 py-2 text-right">
                      <RiseBar saved={r.saved} growth={r.growth} max={max} dip={dip} />
                    </td>
                  </tr>
                  {open === r.year && (
                    <tr>
                      <td colSpan={7} className="bg-sunken px-5 py-4">
                        <OpenYearIncome row={r} />
                        {tracks ? <YearBreakdown row={r} tracks={tracks} hasLoans={hasLoans} members={members} /> : <Loading />}
                      </td>
                    </tr>
                  )}
                </Fragment>
              );
            })}
            <tr className="font-semibold">
              <td className="px-5 py-2">
                {first.label} – {last.label}
              </td>
              <td className={cell}>{inrShort(first.nwStart)}</td>
              <td className={cell}>{inrShort(saved)}</td>
              <td className={cell}>
                <Signed value={growth} />
              </td>
              <td className={cell}>
                {signedPct(xirr)}
                {xirr !== null && <div className="text-[11px] font-normal text-muted">a year · XIRR</div>}
              </td>
              <td className={cell}>{inrShort(last.nwEnd)}</td>
              <td className="px-3 py-2 text-right">
                <RiseBar saved={saved} growth={growth} max={Math.max(1, positive(saved, growth))} dip={Math.max(0, negative(saved, growth))} />
              </td>
            </tr>
          </tbody>
        </table>
      </div>
    </Card>
  );
}
