/**
 * The table of manual holdings that the fixed-income page and the property,
 * insurance and loan lists fill with their own columns: status, holder,
 * grouping, month and search filters, sortable headers and a total row.
 */
import { ChevronRight } from "lucide-react";
import { memo, useMemo, useState, type KeyboardEvent, type ReactNode } from "react";
import { addDays, todayIso } from "@/engines/dates";
import { inr } from "@/engines/money";
import { Avatar, Button, cx, FilterSegmented, LabeledSelect, SpacerRow, TextInput, useRowsInView } from "@/ui";
import { nextSort, SortHeader, type SortState } from "@/ui/SortHeader";
import { filterHoldings, monthLabel, type HoldingStatus, type HoldingsTableRow } from "./holdingsRows";
import { count } from "@/engines/plural";

export interface HoldingsColumn<R extends HoldingsTableRow> {
  key: string;
  label: ReactNode;
  r?: boolean;
  hideBelow?: 1000 | 1100 | 1300 | 1400;
  sort?: (row: R) => number | string;
  render: (row: R) => ReactNode;
  total?: (rows: R[]) => ReactNode;
  className?: string;
}

// Written out whole so the stylesheet keeps them.
const HIDE: Record<number, string> = {
  1000: "max-[1000px]:hidden",
  1100: "max-[1100px]:hidden",
  1300: "max-[1300px]:hidden",
  1400: "max-[1400px]:hidden",
};

export interface HoldingsTableProps<R extends HoldingsTableRow> {
  rows: ReadonlyArray<R>;
  columns: ReadonlyArray<HoldingsColumn<R>>;
  members: ReadonlyArray<{ id: number; name: string; color?: string | null }>;
  wholeFamily: boolean;
  noun: [string, string];
  nameCell: (row: R) => ReactNode;
  onOpen: (row: R) => void;
  defaultSort?: { key: string; desc: boolean };
  groupOptions?: ReadonlyArray<{ value: string; label: string }>;
  hasDue?: boolean;
  closedLabel?: string;
  month?: string | null;
  onMonth?: (month: string | null) => void;
}

export function HoldingsTable<R extends HoldingsTableRow>({
  rows,
  columns,
  members,
  wholeFamily,
  noun,
  nameCell,
  onOpen,
  defaultSort = { key: "value", desc: true },
  groupOptions = [],
  hasDue = false,
  closedLabel = "Closed",
  month = null,
  onMonth,
}: HoldingsTableProps<R>) {
  const today = todayIso();
  const [chosen, setStatus] = useState<HoldingStatus>("active");
  const [holder, setHolder] = useState("");
  const [groupBy, setGroupBy] = useState("");
  const [search, setSearch] = useState("");
  const [sortState, setSort] = useState<SortState<string>>({ key: defaultSort.key, dir: defaultSort.desc ? "desc" : "asc" });
  const status: HoldingStatus = month ? "active" : chosen;
  const [singular, plural] = noun;

  const open = rows.filter((r) => !r.closed);
  const closedCount = rows.length - open.length;
  const soonEnd = addDays(today, 90);
  const soonCount = open.filter((r) => r.due && r.due <= soonEnd).length;
  const statusOptions = [
    { value: "active" as const, label: "Active", count: open.length },
    ...(hasDue ? [{ value: "soon" as const, label: "Due in 90 days", count: soonCount }] : []),
    ...(closedCount ? [{ value: "closed" as const, label: closedLabel, count: closedCount }] : []),
  ];
  const holders = new Set(rows.map((r) => r.memberId));
  const showHolder = wholeFamily && holders.size > 1;
  const showGroup = (groupOptions.length > 0 || wholeFamily) && rows.length > 3;
  // A month picked on the ladder always shows its chip, however few rows the block has.
  const showBar = rows.length > 3 || closedCount > 0 || (hasDue && soonCount > 0) || month !== null;

  // Kept while the rows and filters stand: a scroll draws the table again.
  const [shown, ofStatus] = useMemo(() => {
    const by = { key: sortState.key, desc: sortState.dir === "desc" };
    return [
      filterHoldings(rows, { status, holder, month, search, sort: by, columns, asOf: today }),
      filterHoldings(rows, { status, holder: "", month: null, search: "", sort: by, columns, asOf: today }),
    ];
  }, [rows, status, holder, month, search, sortState, columns, today]);
  const memberOf = (id: number | null) => members.find((m) => m.id === id);

  // Names and dates read best from the first; amounts from the largest.
  const clickSort = (key: string) => setSort((s) => nextSort(s, key, key === "name" || key === "due" ? "asc" : "desc"));

  const groups: Array<{ key: string; rows: R[] }> = [];
  if (groupBy) {
    const byKey = new Map<string, R[]>();
    for (const r of shown) {
      const g = groupBy === "holder" ? (r.memberId === null ? "Joint" : (memberOf(r.memberId)?.name ?? "—")) : (r.groups[groupBy] ?? "—");
      byKey.set(g, [...(byKey.get(g) ?? []), r]);
    }
    for (const [key, list] of byKey) groups.push({ key, rows: list });
    const sum = (list: R[]) => list.reduce((s, r) => s + r.value, 0);
    groups.sort((a, b) => (groupBy === "year" ? a.key.localeCompare(b.key) : sum(b.rows) - sum(a.rows)));
  } else groups.push({ key: "", rows: shown });

  // Group heads and rows in one run, of which the page draws those in view.
  const items: Array<{ head: { key: string; rows: R[] } } | { row: R }> = [];
  for (const g of groups) {
    if (groupBy) items.push({ head: g });
    for (const r of g.rows) items.push({ row: r });
  }
  const inView = useRowsInView(items.length);

  const withTotal = shown.length > 1 && columns.some((c) => c.total);
  const span = 2 + (wholeFamily ? 1 : 0) + columns.length;
  const soon30 = addDays(today, 30);

  return (
    <div>
      {showBar && (
        <div className="flex flex-wrap items-center gap-3 border-b border-line px-5 py-2.5">
          {statusOptions.length > 1 && (
            <FilterSegmented
              value={status}
              onChange={(s) => {
                setStatus(s);
                onMonth?.(null);
              }}
              options={statusOptions}
            />
          )}
          {showHolder && (
            <LabeledSelect label="Holder" value={holder} onChange={setHolder}>
              <option value="">All</option>
              {members
                .filter((m) => holders.has(m.id))
                .map((m) => (
                  <option key={m.id} value={String(m.id)}>
                    {m.name}
                  </option>
                ))}
              {holders.has(null) && <option value="joint">Joint</option>}
            </LabeledSelect>
          )}
          {showGroup && (
            <LabeledSelect label="Group by" value={groupBy} onChange={setGroupBy}>
              <option value="">None</option>
              {groupOptions.map((o) => (
                <option key={o.value} value={o.value}>
                  {o.label}
                </option>
              ))}
              {wholeFamily && <option value="holder">Holder</option>}
            </LabeledSelect>
          )}
          {month && (
            <span className="inline-flex items-center gap-1 rounded-md bg-soft px-2 py-0.5 text-[13px] text-ink-2">
              Maturing {monthLabel(month)}
              <Button variant="ghost" aria-label="Clear month filter" onClick={() => onMonth?.(null)} className="h-5 px-1">
                ×
              </Button>
            </span>
          )}
          {rows.length > 5 && (
            <TextInput
              aria-label={`Search ${plural}`}
              placeholder={`Search ${plural}`}
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              className="ml-auto h-8 max-w-[220px]"
            />
          )}
        </div>
      )}
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead>
            <tr className="text-left text-muted">
              <SortHeader sortKey="name" label={singular.charAt(0).toUpperCase() + singular.slice(1)} sort={sortState} onSort={clickSort} className="px-5" />
              {wholeFamily && <th className={cx("px-3 py-2 font-medium", HIDE[1100])}>Holder</th>}
              {columns.map((c) =>
                c.sort ? (
                  <SortHeader key={c.key} sortKey={c.key} label={c.label} sort={sortState} onSort={clickSort} right={c.r} className={c.hideBelow && HIDE[c.hideBelow]} />
                ) : (
                  <th key={c.key} scope="col" className={cx("px-3 py-2 font-medium", c.r ? "text-right" : "text-left", c.hideBelow && HIDE[c.hideBelow])}>
                    {c.label}
                  </th>
                ),
              )}
              <th className="w-8 px-3 py-2">
                <span className="sr-only">Open</span>
              </th>
            </tr>
          </thead>
          <tbody ref={inView.body}>
            {shown.length === 0 && (
              <tr>
                <td colSpan={span} className="px-5 py-6 text-center text-muted">
                  {rows.length ? `No ${plural} match these filters.` : `No ${plural} yet.`}
                </td>
              </tr>
            )}
            <SpacerRow height={inView.above} columns={span} />
            {items.slice(inView.from, inView.to).map((item) =>
              "head" in item ? (
                <tr key={`head:${item.head.key}`} className="border-t border-line bg-sunken">
                  <td colSpan={span - 1} className="px-5 py-1.5 font-medium text-ink-2">
                    {item.head.key} <span className="font-normal text-muted">· {count(item.head.rows.length, singular, plural)}</span>
                  </td>
                  <td className="num px-3 py-1.5 text-right font-medium text-ink">{inr(item.head.rows.reduce((s, r) => s + r.value, 0))}</td>
                </tr>
              ) : (
                <HoldingsRow
                  key={item.row.id}
                  row={item.row}
                  holder={wholeFamily ? (memberOf(item.row.memberId) ?? null) : undefined}
                  edge={hasDue && !item.row.closed && !!item.row.due && item.row.due >= today && item.row.due <= soon30}
                  columns={columns}
                  nameCell={nameCell}
                  onOpen={onOpen}
                />
              ),
            )}
            <SpacerRow height={inView.below} columns={span} />
          </tbody>
          {withTotal && (
            <tfoot>
              <tr className="border-t border-border font-medium text-ink">
                <td className="px-5 py-2.5">
                  {count(shown.length, singular, plural)}
                  {shown.length < ofStatus.length ? " shown" : ""}
                </td>
                {wholeFamily && <td className={HIDE[1100]} />}
                {columns.map((c) => (
                  <td key={c.key} className={cx("px-3 py-2.5", c.r && "num text-right", c.hideBelow && HIDE[c.hideBelow])}>
                    {c.total?.(shown)}
                  </td>
                ))}
                <td />
              </tr>
            </tfoot>
          )}
        </table>
      </div>
    </div>
  );
}

/**
 * One holding's row. Kept as drawn while its props stand, so a scroll draws only the rows
 * coming into view, not again those already drawn.
 */
function HoldingsRowOf<R extends HoldingsTableRow>({
  row,
  holder,
  edge,
  columns,
  nameCell,
  onOpen,
}: {
  row: R;
  /** The holder's member (null: joint); undefined when the table is one member's. */
  holder: { name: string; color?: string | null } | null | undefined;
  /** Falls due within 30 days. */
  edge: boolean;
  columns: ReadonlyArray<HoldingsColumn<R>>;
  nameCell: (row: R) => ReactNode;
  onOpen: (row: R) => void;
}) {
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      onOpen(row);
    }
  };
  return (
    <tr
      tabIndex={0}
      onClick={() => onOpen(row)}
      onKeyDown={onKey}
      className="cursor-pointer border-t border-line hover:bg-soft focus:bg-soft focus:outline-none"
    >
      <td className={cx("px-5 py-2.5", edge && "shadow-[inset_3px_0_0_var(--primary)]")}>{nameCell(row)}</td>
      {holder !== undefined && (
        <td className={cx("px-3 py-2.5", HIDE[1100])}>
          {holder ? (
            <span className="inline-flex items-center gap-1.5">
              <Avatar name={holder.name} color={holder.color} size={20} />
              <span className="max-w-32 truncate" title={holder.name}>
                {holder.name.split(" ")[0]}
              </span>
            </span>
          ) : (
            "Joint"
          )}
        </td>
      )}
      {columns.map((c) => (
        <td key={c.key} className={cx("px-3 py-2.5", c.r && "num text-right", c.hideBelow && HIDE[c.hideBelow], c.className)}>
          {c.render(row)}
        </td>
      ))}
      <td className="px-3 py-2.5 text-muted">
        <ChevronRight aria-hidden className="size-4" />
      </td>
    </tr>
  );
}

const HoldingsRow = memo(HoldingsRowOf) as typeof HoldingsRowOf;
