import { ChevronRight } from "lucide-react";
import { Fragment, useState } from "react";
import type { MemberRow } from "@/engines/portfolio";
import { ASSET_CLASSES } from "@/engines/catalog";
import type { Track, YearRowWithDebt } from "@/engines/growth";
import { inrChange, inrShort, pct } from "@/engines/money";
import { periodReturn, type PeriodReturn } from "@/engines/xirr";
import { Avatar, cx } from "@/ui";
import { annualise } from "./reportText";
import { signedPct } from "@/engines/signs";
import { shortLabel } from "@/pages/cashflow/monthText";
import { Signed } from "@/pages/cashflow/Signed";

const moved = (r: PeriodReturn) => r.start !== 0 || r.end !== 0 || r.netIn !== 0;
const newMoney = (v: number) => (Math.abs(v) < 0.5 ? "—" : `${v > 0 ? "+" : "−"}${inrShort(Math.abs(v))}`);

function GrowthCell({ growth, scale }: { growth: number; scale: number }) {
  return (
    <div className="flex items-center justify-end gap-2">
      <span aria-hidden className="inline-block h-1.5 rounded-full" style={{ width: `${Math.min(60, (Math.abs(growth) / Math.max(1, scale)) * 60)}px`, background: growth < 0 ? "var(--loss)" : "var(--primary)" }} />
      <Signed value={growth} />
    </div>
  );
}

function ReturnCell({ r, row }: { r: PeriodReturn; row: YearRowWithDebt }) {
  return (
    <>
      <div>{signedPct(r.ret)}</div>
      {row.partial && r.ret !== null && (
        <div className="text-[11px] text-muted" title="At this pace for a full year">
          {pct(annualise(r.ret, row.a, row.b))} a year
        </div>
      )}
    </>
  );
}

/** One year opened up: by asset class (with each class's holdings), loans, members and the biggest movers. */
export function YearBreakdown({ row, tracks, hasLoans, members }: { row: YearRowWithDebt; tracks: ReadonlyArray<Track>; hasLoans: boolean; members?: ReadonlyArray<MemberRow> }) {
  const [openClass, setOpenClass] = useState<string | null>(null);
  const classes = ASSET_CLASSES.map((c) => {
    const own = tracks.filter((t) => t.bucket === c.key);
    return { ...c, tracks: own, r: periodReturn(own, row.a, row.b) };
  }).filter((c) => moved(c.r));
  const scale = Math.max(1, ...classes.map((c) => Math.abs(c.r.growth)));
  const byMember = (members ?? [])
    .map((m) => ({ m, r: periodReturn(tracks.filter((t) => t.memberId === m.id), row.a, row.b) }))
    .filter((x) => moved(x.r));
  const movers = tracks
    .map((t) => ({ t, g: periodReturn([t], row.a, row.b).growth }))
    .filter((x) => Math.abs(x.g) > 1)
    .sort((x, y) => y.g - x.g);
  const top = movers.slice(0, 4);
  const shown = [...top, ...movers.slice(-2).filter((x) => x.g < 0 && !top.includes(x))];
  const cell = "num px-3 py-1.5 text-right";
  return (
    <div className="grid gap-4 min-[1180px]:grid-cols-[1fr_260px]">
      <div className="overflow-x-auto">
        <h4 className="mb-1 text-[13px] font-semibold text-ink">By asset class · {row.label}</h4>
        <table className="w-full text-[13px]">
          <thead className="text-left text-[12px] text-muted">
            <tr>
              {["Class", "Start", "New money", "Growth", "Return", "End"].map((h, i) => (
                <th key={h} className={i ? "px-3 py-1 text-right font-medium" : "py-1 font-medium"}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {classes.map((c) => {
              const open = openClass === c.key;
              const lines = open
                ? c.tracks
                    .map((t) => ({ t, r: periodReturn([t], row.a, row.b) }))
                    .filter((x) => moved(x.r))
                    .sort((x, y) => y.r.growth - x.r.growth)
                : [];
              return (
                <Fragment key={c.key}>
                  <tr className="cursor-pointer hover:bg-soft" onClick={() => setOpenClass(open ? null : c.key)}>
                    <td className="py-1.5">
                      <button type="button" aria-expanded={open} aria-label={`${c.label} holdings`} className="mr-1 align-middle text-muted" onClick={(e) => (e.stopPropagation(), setOpenClass(open ? null : c.key))}>
                        <ChevronRight aria-hidden className={cx("size-3.5 transition-transform", open && "rotate-90")} />
                      </button>
                      {c.label}
                    </td>
                    <td className={cell}>{inrShort(c.r.start)}</td>
                    <td className={cell}>{newMoney(c.r.netIn)}</td>
                    <td className={cell}>
                      <GrowthCell growth={c.r.growth} scale={scale} />
                    </td>
                    <td className={cell}>
                      <ReturnCell r={c.r} row={row} />
                    </td>
                    <td className={cell}>{inrShort(c.r.end)}</td>
                  </tr>
                  {lines.map(({ t, r }) => (
                    <tr key={t.key} className="bg-sunken text-[12px]">
                      <td className="py-1 pl-6">
                        {t.label}
                        {t.estimated && (
                          <span className="ml-2 text-warning" title="No month-end prices for this one: its past value runs straight between your trade prices">
                            price history missing
                          </span>
                        )}
                      </td>
                      <td className={cell}>{inrShort(r.start)}</td>
                      <td className={cell}>{newMoney(r.netIn)}</td>
                      <td className={cell}>
                        <Signed value={r.growth} />
                      </td>
                      <td className={cell}>
                        <ReturnCell r={r} row={row} />
                      </td>
                      <td className={cell}>{inrShort(r.end)}</td>
                    </tr>
                  ))}
                </Fragment>
              );
            })}
            {hasLoans && (row.owedStart || row.owedEnd || row.borrowed) ? (
              <tr>
                <td className="py-1.5">Loans</td>
                <td className={cell}>{inrChange(-row.owedStart)}</td>
                <td className={cell}>
                  {inrChange(row.repaid - row.borrowed)}
                  <div className="text-[11px] text-muted">{inrShort(row.repaid)} repaid</div>
                  {row.borrowed > 0.5 && <div className="text-[11px] text-muted">{inrShort(row.borrowed)} borrowed</div>}
                </td>
                <td className={cell} />
                <td className={cell}>—</td>
                <td className={cell}>{inrChange(-row.owedEnd)}</td>
              </tr>
            ) : null}
            {hasLoans && (row.owedStart || row.owedEnd || row.borrowed) ? (
              <tr className="font-semibold">
                <td className="py-1.5">Net worth</td>
                <td className={cell}>{inrShort(row.nwStart)}</td>
                <td className={cell}>{inrChange(row.saved)}</td>
                <td className={cell}>
                  <Signed value={row.growth} />
                </td>
                <td className={cell}>{signedPct(row.ret)}</td>
                <td className={cell}>{inrShort(row.nwEnd)}</td>
              </tr>
            ) : null}
          </tbody>
        </table>
      </div>
      <div className="flex flex-col gap-3 text-[13px]">
        {byMember.length > 1 && (
          <div>
            <h4 className="mb-1 font-semibold text-ink">By member</h4>
            <ul>
              {byMember.map(({ m, r }) => (
                <li key={m.id} className="flex items-center gap-2 py-0.5">
                  <Avatar name={m.name} color={typeof m.color === "string" ? m.color : null} size={18} />
                  <span className="flex-1 truncate">{m.name}</span>
                  <span className="text-[12px] text-muted">
                    {inrChange(r.netIn)}
                    {r.netIn < 0 ? " taken out" : " in"}
                  </span>
                  <Signed value={r.growth} />
                </li>
              ))}
            </ul>
          </div>
        )}
        <div>
          <h4 className="mb-1 font-semibold text-ink">Biggest movers</h4>
          {shown.length === 0 ? (
            <p className="text-muted">No moves yet.</p>
          ) : (
            <ul>
              {shown.map(({ t, g }) => (
                <li key={t.key} className="flex justify-between gap-2 py-0.5">
                  <span className="truncate">{shortLabel(t.label)}</span>
                  <Signed value={g} />
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
