/** One group of the investments list: its totals and a row per holding, sortable by column. */
import { memo, useCallback } from "react";
import { useNavigate } from "react-router";
import type { MemberRow } from "@/data/records";
import { shortDisplayName } from "@/engines/displayNames";
import { formatDateInput, todayIso, type DateFormat } from "@/engines/dates";
import { fmtNum, fmtUnits, pct } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Avatar, Badge, cx, SectionCard, SignedValue, SortHeader, SpacerRow, useDateFormat, useRowsInView } from "@/ui";
import { signedNum, signedPct } from "@/engines/signs";
import { priceText } from "./HoldingSummary";
import { holdingPath } from "@/pages/shared/paths";
import {
  columnTitles,
  INVESTMENT_TYPES,
  investmentType,
  positionCode,
  positionKindText,
  positionStats,
  type InvestmentType,
  type Sort,
  type SortKey,
} from "./investmentRows";
import { count } from "@/engines/plural";

export interface HoldingsGroup {
  key: string;
  title: string;
  type: InvestmentType | null;
  rows: Position[];
}

/** "+1,234", "−56", "0". */
// The narrower the window, the fewer of these columns show.
const HIDE = {
  holder: "hidden lg:table-cell",
  units: "hidden xl:table-cell",
  price: "hidden xl:table-cell",
  avg: "hidden 2xl:table-cell",
  invested: "hidden md:table-cell",
  day: "hidden md:table-cell",
};

// Enough for every column a spacer row spans, the holder's among them.
const COLUMNS = 10;

export function HoldingsGroupCard({
  group,
  sold,
  share,
  wholeFamily,
  byType,
  members,
  sort,
  onSort,
  firstRows,
}: {
  group: HoldingsGroup;
  sold: boolean;
  /** Sub text after the count, e.g. " · 40% of investments", or "". */
  share: string;
  wholeFamily: boolean;
  byType: boolean;
  members: ReadonlyArray<MemberRow>;
  sort: Sort;
  onSort: (key: SortKey) => void;
  /** Rows drawn before the list is first measured against the page area. */
  firstRows?: number;
}) {
  const navigate = useNavigate();
  const open = useCallback((key: string) => navigate(holdingPath(key)), [navigate]);
  const format = useDateFormat();
  const s = positionStats(group.rows, todayIso());
  const shown = useRowsInView(group.rows.length, firstRows);
  const titles = columnTitles(group.type);
  const typeDef = group.type ? INVESTMENT_TYPES.find((t) => t.key === group.type) : null;
  const member = (id: number) => members.find((m) => m.id === id);
  const stats = [
    { label: "invested", value: fmtNum(s.invested) },
    { label: sold ? "value" : "value today", value: fmtNum(s.value) },
    { label: sold ? "realised" : "gain", value: <SignedValue value={s.gain}>{signedNum(s.gain)}</SignedValue> },
    ...(s.xirr !== null ? [{ label: "XIRR a year", value: <SignedValue value={s.xirr}>{signedPct(s.xirr)}</SignedValue> }] : []),
    ...(s.day ? [{ label: "today", value: <SignedValue value={s.day}>{signedNum(s.day)}</SignedValue> }] : []),
  ];
  const header = (key: SortKey, label: string, right = false, className?: string) => (
    <SortHeader sortKey={key} label={label} sort={sort} onSort={onSort} right={right} className={className} />
  );

  return (
    <SectionCard
      id={group.type ? `inv-${group.type}` : undefined}
      title={
        <span className="inline-flex items-center gap-2">
          {typeDef && <span aria-hidden className="size-2.5 rounded-[2px]" style={{ background: typeDef.color }} />}
          {group.title}
        </span>
      }
      sub={`${count(s.count, "holding")}${share}`}
      stats={stats}
    >
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="text-[13px] text-muted">
              {header("name", titles.name)}
              {wholeFamily && header("holder", "Holder", false, HIDE.holder)}
              <th className={cx("px-3 py-2 text-right font-medium", HIDE.units)}>{titles.units}</th>
              <th className={cx("px-3 py-2 text-right font-medium", HIDE.price)}>{titles.price}</th>
              <th className={cx("px-3 py-2 text-right font-medium", HIDE.avg)} title="What you paid for the units you hold ÷ those units, in rupees">
                Avg cost
              </th>
              {header("invested", "Invested", true, HIDE.invested)}
              {header("value", sold ? "Value" : "Value today", true)}
              {header("gain", sold ? "Realised" : "Gain", true)}
              {header("xirr", "XIRR", true)}
              {header("day", "Today", true, HIDE.day)}
            </tr>
          </thead>
          <tbody ref={shown.body}>
            <SpacerRow height={shown.above} columns={COLUMNS} />
            {group.rows.slice(shown.from, shown.to).map((p) => (
              <HoldingRow key={p.key} p={p} holder={wholeFamily ? (member(p.memberId) ?? null) : undefined} byType={byType} format={format} onOpen={open} />
            ))}
            <SpacerRow height={shown.below} columns={COLUMNS} />
          </tbody>
        </table>
      </div>
    </SectionCard>
  );
}

/**
 * One holding's row. Kept as drawn while its props stand, so a scroll draws only the rows
 * coming into view, not again those already drawn.
 */
const HoldingRow = memo(function HoldingRow({
  p,
  holder,
  byType,
  format,
  onOpen,
}: {
  p: Position;
  /** The holder's member (null: unknown); undefined when the list is one member's. */
  holder: MemberRow | null | undefined;
  byType: boolean;
  format: DateFormat;
  onOpen: (key: string) => void;
}) {
  const open = () => onOpen(p.key);
  const gain = p.closed ? p.realized : p.value - p.invested;
  const code = positionCode(p);
  const edge = !byType ? INVESTMENT_TYPES.find((t) => t.key === investmentType(p))?.color : undefined;
  return (
    <tr
      tabIndex={0}
      onClick={open}
      onKeyDown={(e) => {
        if (e.key === "Enter") open();
      }}
      className="cursor-pointer border-t border-line hover:bg-sunken/60 focus:bg-sunken/60 focus:outline-none"
    >
      <td className="px-3 py-2" style={edge ? { boxShadow: `inset 3px 0 0 ${edge}` } : undefined}>
        <div className="max-w-[28rem] truncate font-semibold text-ink" title={p.instrument.name}>
          {shortDisplayName(p.instrument.name)}
        </div>
        <div className="flex flex-wrap items-center gap-x-2 gap-y-0.5 text-[12px] text-muted">
          <span>{positionKindText(p)}</span>
          {code && <span className="font-mono">{code}</span>}
          {p.stale && p.priceDate && <Badge tone="outline">price {formatDateInput(p.priceDate, format)}</Badge>}
          {p.noPrice && <Badge tone="warning">no price</Badge>}
        </div>
      </td>
      {holder !== undefined && (
        <td className={cx("px-3 py-2", HIDE.holder)}>
          {holder ? (
            <span className="inline-flex items-center gap-1.5">
              <Avatar name={holder.name} color={holder.color} size={20} />
              {holder.name.split(/\s+/)[0]}
            </span>
          ) : (
            "—"
          )}
        </td>
      )}
      <td className={cx("num px-3 py-2 text-right", HIDE.units)}>{p.units ? fmtUnits(p.units) : "—"}</td>
      <td className={cx("num px-3 py-2 text-right", HIDE.price)}>{p.price === null ? "—" : priceText(p.price, p.instrument.currency)}</td>
      <td className={cx("num px-3 py-2 text-right", HIDE.avg)}>{p.invested > 0 && p.units > 0 ? fmtNum(p.invested / p.units, 2) : "—"}</td>
      <td className={cx("num px-3 py-2 text-right", HIDE.invested)}>{fmtNum(p.invested)}</td>
      <td className="num px-3 py-2 text-right font-semibold text-ink">{fmtNum(p.value)}</td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={gain}>{signedNum(gain)}</SignedValue>
        {!p.closed && p.dividends > 0 && (
          <div className="num text-[12px] text-muted" title="Dividends paid out to you, on top of the gain">
            +{fmtNum(p.dividends)} div
          </div>
        )}
      </td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={p.xirr}>{p.xirr === null ? "—" : signedPct(p.xirr)}</SignedValue>
      </td>
      <td className={cx("px-3 py-2 text-right", HIDE.day)}>
        <SignedValue value={p.dayChange}>{p.dayChange ? signedNum(p.dayChange) : "—"}</SignedValue>
      </td>
    </tr>
  );
});

/** The share a group holds of its status's total, shown when there is more than one group. */
export function groupShare(value: number, total: number, groups: number, sold: boolean): string {
  if (!(total > 0) || groups <= 1) return "";
  return ` · ${pct(value / total, 0)} of ${sold ? "what was sold" : "investments"}`;
}
