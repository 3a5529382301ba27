import { Link } from "react-router";
import { useState } from "react";
import type { MonthRow, Track } from "@/engines/growth";
import { inrShort, pct } from "@/engines/money";
import { periodReturn } from "@/engines/xirr";
import { cx, Loading, Select } from "@/ui";
import { signedPct } from "@/engines/signs";
import { dayMonth, monthLong, monthShort, shortLabel } from "./monthText";
import { Signed } from "./Signed";
import { count } from "@/engines/plural";
import { keptTiles } from "./useMonthChanges";
import type { MonthFigures, TileFigures } from "./cashFigures";

const signed = (v: number) => <Signed value={v} />;

function Holdings({ tile, row, assets }: { tile: TileFigures; row: MonthRow; assets: ReadonlyArray<Track> }) {
  const tracks = keptTiles(assets, row).tiles.find((t) => t.key === tile.key)?.tracks ?? [];
  const lines = tracks
    .map((t) => ({ t, r: periodReturn([t], row.a, row.b) }))
    .sort((x, y) => y.r.growth - x.r.growth);
  return (
    <div className="mt-3 overflow-x-auto">
      <table className="w-full text-[13px]">
        <thead className="text-left text-[12px] text-muted">
          <tr>
            <th className="py-1 font-medium">{tile.label}</th>
            <th className="py-1 text-right font-medium">Start</th>
            <th className="py-1 text-right font-medium">Put in</th>
            <th className="py-1 text-right font-medium">Earned</th>
            <th className="py-1 text-right font-medium">Return</th>
          </tr>
        </thead>
        <tbody className="divide-y divide-line">
          {lines.map(({ t, r }) => (
            <tr key={t.key}>
              <td className="py-1">
                {t.label}
                {row.stale.includes(t.label) && <span className="ml-2 text-[12px] text-warning">month-end price missing</span>}
              </td>
              <td className="num py-1 text-right">{inrShort(r.start)}</td>
              <td className="num py-1 text-right">{Math.abs(r.netIn) < 0.5 ? "—" : `${r.netIn > 0 ? "+" : "−"}${inrShort(Math.abs(r.netIn))}`}</td>
              <td className="num py-1 text-right">{signed(r.growth)}</td>
              <td className="num py-1 text-right">
                {signedPct(r.ret)}
                {t.estimated ? " est." : ""}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** Where one month's change came from: tiles by asset class, new money and the biggest movers. */
export function MonthWhere({
  rows,
  row,
  month: figures,
  assets,
  hasIncome,
  historyFailed,
  onSelect,
}: {
  rows: ReadonlyArray<MonthRow>;
  row: MonthRow;
  month: MonthFigures;
  /** What a class's holdings are worked out from; they wait for them while the month is drawn from kept figures. */
  assets: ReadonlyArray<Track> | undefined;
  hasIncome: boolean;
  historyFailed: ReadonlyArray<string>;
  onSelect: (key: string) => void;
}) {
  const [openTile, setOpenTile] = useState<string | null>(null);
  const month = monthLong(row.key) + (row.partial ? " so far" : "");
  const { tiles, held, flow, movers: shownMovers } = figures;
  const positive = tiles.reduce((s, t) => s + Math.max(0, t.growth), 0);
  const staleNames = row.stale.length ? row.stale : row.partial && held ? [...historyFailed] : [];
  const lumps = (flow?.items ?? []).filter((i) => i.kind === "lump").sort((x, y) => y.amount - x.amount).slice(0, 3);
  const outs = (flow?.items ?? []).filter((i) => i.kind === "out").slice(0, 3);
  const loans = (flow?.items ?? []).filter((i) => i.kind === "loan" && i.label.startsWith("Loan taken · "));
  const tile = tiles.find((t) => t.key === openTile);
  const wentInto = flow
    ? [flow.sip > 0.5 && `SIPs ${inrShort(flow.sip)}`, flow.lump > 0.5 && `lump sums ${inrShort(flow.lump)}`, row.repaid > 0.5 && `loan principal ${inrShort(row.repaid)}`].filter(Boolean)
    : [];

  return (
    <section className="border-t border-line px-5 py-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h3 className="text-[15px] font-semibold text-ink">Where {month}&apos;s change came from</h3>
          <div className="text-[13px] text-muted">Tiles are sized by what each asset class earned. Pick a bar, a month card or a month here to switch.</div>
        </div>
        <label className="inline-flex items-center gap-2 text-[13px]">
          <span className="text-muted">Month</span>
          <Select value={row.key} onChange={(e) => onSelect(e.target.value)} className="w-52">
            {[...rows].reverse().map((r) => (
              <option key={r.key} value={r.key}>
                {monthShort(r.key)} {r.key.slice(0, 4)} · {r.change < 0 ? "▼" : "▲"} {inrShort(Math.abs(r.change))}
              </option>
            ))}
          </Select>
        </label>
      </div>
      {staleNames.length > 0 && (
        <p role="status" className="mt-3 rounded-md bg-warning-soft px-3 py-2 text-[13px] text-warning">
          ⚠ History incomplete for {count(staleNames.length, "holding")}: {staleNames.join(", ")}. Its month-end price is missing, so this
          month&apos;s earned figure is an estimate. It&apos;s fetched again on the next refresh.
        </p>
      )}
      <div className="mt-4 grid gap-5 lg:grid-cols-[1fr_300px]">
        <div>
          <div className="text-[14px] font-medium">
            Investments earned · {signed(row.earned)}
            {row.ret !== null && <span className="text-muted"> · {signedPct(row.ret)} for the month</span>}
          </div>
          {tiles.length === 0 ? (
            <p className="mt-3 text-[13px] text-muted">{held ? "No investment moved this month." : "Nothing held this month."}</p>
          ) : (
            <div className="mt-3 flex flex-wrap gap-2">
              {tiles.map((t, i) => {
                const large = i < 3;
                const weight = Math.max(Math.abs(t.growth), 0.04 * positive, 1);
                return (
                  <button
                    key={t.key}
                    type="button"
                    aria-expanded={openTile === t.key}
                    onClick={() => setOpenTile(openTile === t.key ? null : t.key)}
                    style={{ flexGrow: weight, flexBasis: large ? 180 : 120 }}
                    className={cx(
                      "rounded-md border p-3 text-left hover:border-primary",
                      t.growth < -0.5 ? "border-loss/40 bg-loss-soft" : "border-border bg-soft",
                      openTile === t.key && "ring-2 ring-primary",
                    )}
                  >
                    <div className="flex items-center justify-between gap-2 text-[12px] font-medium text-ink-2">
                      <span>{t.label}</span>
                      <span className="num">
                        {signedPct(t.ret)}
                        {t.estimated ? " est." : ""}
                      </span>
                    </div>
                    <div className={cx("num font-semibold", large ? "text-lg" : "text-[14px]")}>{signed(t.growth)}</div>
                    <div className="text-[12px] text-muted">
                      Start {inrShort(t.start)}
                      {large && t.growth > 0 && positive > 0 ? ` · ${pct(t.growth / positive, 0)}` : ""}
                    </div>
                  </button>
                );
              })}
            </div>
          )}
          {tile && (assets ? <Holdings tile={tile} row={row} assets={assets} /> : <Loading />)}
          <p className="mt-3 text-[12px] text-muted">
            Market moves, interest and dividends. Open a tile to see its holdings. Both ends of a month are priced from month-end history; this month ends at today&apos;s price.{" "}
            <b>est.</b> means valued, not priced.
          </p>
        </div>
        <aside className="flex flex-col gap-3 rounded-md bg-sunken p-3 text-[13px]">
          <div className="flex items-baseline justify-between">
            <span className="font-semibold text-ink">New money added</span>
            <span className="num font-semibold">{row.newMoney < -0.5 ? `−${inrShort(-row.newMoney)}` : inrShort(row.newMoney)}</span>
          </div>
          <div>
            <div className="flex justify-between">
              <span>From income</span>
              <span className="num">{inrShort(row.fromIncome)}</span>
            </div>
            {hasIncome && flow ? (
              <p className="text-[12px] text-muted">
                Income {inrShort(flow.income)} − spent {inrShort(flow.spent)} − EMI interest &amp; premiums {inrShort(flow.emiInterest + flow.premiums)}.
                {wentInto.length > 0 && ` Went into ${wentInto.join(", ")}.`}
              </p>
            ) : (
              !hasIncome && (
                <p className="text-[12px] text-muted">
                  No income recorded. <Link to="/cashflow" className="text-primary hover:underline">Add it on Cash flow</Link> to split this.
                </p>
              )
            )}
          </div>
          <div>
            <div className="flex justify-between">
              <span>Not from income</span>
              <span className="num">{row.notFromIncome < -0.5 ? `−${inrShort(-row.notFromIncome)}` : inrShort(row.notFromIncome)}</span>
            </div>
            {row.notFromIncome > 0.5 &&
              lumps.map((l, n) => (
                <div key={n} className="text-[12px] text-muted">
                  {shortLabel(l.label)} · {dayMonth(l.date)} · {inrShort(l.amount)}
                </div>
              ))}
            {outs.length > 0 && <div className="text-[12px] text-muted">Taken out: {outs.map((o) => `${shortLabel(o.label)} ${inrShort(o.amount)}`).join(", ")}</div>}
          </div>
          <div>
            <div className="flex justify-between">
              <span>Borrowed · not counted</span>
              <span className="num">{row.borrowed > 0.5 ? inrShort(row.borrowed) : "—"}</span>
            </div>
            {loans.length > 0 && <div className="text-[12px] text-muted">{loans.map((l) => l.label.slice("Loan taken · ".length)).join(", ")}</div>}
          </div>
          <div>
            <div className="mb-1 font-semibold text-ink">Biggest movers</div>
            {shownMovers.length === 0 ? (
              <p className="text-[12px] text-muted">No moves yet.</p>
            ) : (
              <ul>
                {shownMovers.map((m) => (
                  <li key={m.key} className="flex justify-between gap-2 text-[12px]">
                    <span className="truncate">{shortLabel(m.label)}</span>
                    {signed(m.growth)}
                  </li>
                ))}
              </ul>
            )}
          </div>
        </aside>
      </div>
    </section>
  );
}
