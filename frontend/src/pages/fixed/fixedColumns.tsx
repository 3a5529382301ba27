/** The name cell and the columns of each kind of fixed-income table. */
import { ASSET_TYPE_BY_KEY, FREQUENCY_OPTIONS, readNumber } from "@/engines/catalog";
import { daysBetween, EM_DASH, fmtDate, todayIso } from "@/engines/dates";
import { inr } from "@/engines/money";
import { Badge, SignedValue } from "@/ui";
import { daysLeftText } from "@/pages/assets/holdingsRows";
import type { HoldingsColumn } from "@/pages/assets/HoldingsTable";
import type { FixedRow, RowKind } from "./fixedRow";

type Col = HoldingsColumn<FixedRow>;
const str = (v: unknown) => (typeof v === "string" ? v : "");
const cap = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);
const sum = (rows: FixedRow[], f: (r: FixedRow) => number | null) => inr(rows.reduce((s, r) => s + (f(r) ?? 0), 0));
const dateOr = (d: string | null) => (d ? fmtDate(d) : EM_DASH);
/** A gain or interest figure: the amount itself, its sign carried by the arrow and the colour. */
const signedInr = (v: number) => <SignedValue value={v}>{inr(Math.abs(v))}</SignedValue>;
const gainTotal = (rows: FixedRow[]) => signedInr(rows.reduce((s, r) => s + r.gain, 0));

export function FixedNameCell({ row }: { row: FixedRow }) {
  const d = row.h.data;
  const t = ASSET_TYPE_BY_KEY[row.type];
  const past = Array.isArray(d.history) ? d.history.length : 0;
  const badges: Array<{ text: string; warn?: boolean }> = [];
  if (row.type === "fd" && past > 0) badges.push({ text: `Term ${past + 1}` });
  if (row.type === "small_saving" && str(d.scheme)) badges.push({ text: str(d.scheme) });
  if (row.type === "bond" && str(d.kind)) badges.push({ text: str(d.kind) });
  if (row.type === "nps") badges.push({ text: `Tier ${str(d.tier) || "I"}` });
  if (d.payout === "payout" && str(d.payout_freq)) badges.push({ text: `${cap(str(d.payout_freq))} payout` });
  if (d.tax_saver === "yes") badges.push({ text: "Tax saver" });
  if (d.issuer === "nbfc") badges.push({ text: "NBFC", warn: true });
  if (d.issuer === "company") badges.push({ text: "Company", warn: true });
  const kind = str(d.account_kind);
  if (kind === "nre" || kind === "nro" || kind === "fcnr") badges.push({ text: kind.toUpperCase() });
  if (row.fxMissing) badges.push({ text: `No ${row.fxMissing} rate: value missing`, warn: true });
  const id = t?.idField ? str(d[t.idField]) : "";
  const prefix = t?.idField === "uan" ? "UAN " : t?.idField === "pran" ? "PRAN " : "";
  return (
    <div className="min-w-0">
      <div className="flex flex-wrap items-center gap-1.5">
        <span className="max-w-[24rem] truncate font-medium text-ink" title={row.name}>
          {row.name}
        </span>
        {badges.map((b) => (
          <Badge key={b.text} tone={b.warn ? "warning" : "soft"}>
            {b.text}
          </Badge>
        ))}
      </div>
      <div className="text-[12px] text-muted">
        {(row.h.asset.institution ?? "").trim() || t?.short}
        {id && (
          <>
            {" · "}
            <span className="font-mono">
              {prefix}
              {id}
            </span>
          </>
        )}
      </div>
    </div>
  );
}

function weightedRate(rows: FixedRow[]): string {
  const withRate = rows.filter((r) => r.rate !== null);
  const weight = withRate.reduce((s, r) => s + r.value, 0);
  if (!withRate.length || !(weight > 0)) return EM_DASH;
  return `${(withRate.reduce((s, r) => s + (r.rate ?? 0) * r.value, 0) / weight).toFixed(2)}%`;
}

const rateCol = (label: string): Col => ({
  key: "rate",
  label,
  r: true,
  sort: (r) => r.rate ?? -1,
  render: (r) => (r.rate === null ? EM_DASH : `${r.rate.toFixed(2)}%`),
  total: weightedRate,
});
const money = (key: string, label: string, f: (r: FixedRow) => number | null, hideBelow?: Col["hideBelow"]): Col => ({
  key,
  label,
  r: true,
  hideBelow,
  sort: (r) => f(r) ?? 0,
  render: (r) => (f(r) === null ? EM_DASH : inr(f(r))),
  total: (rows) => sum(rows, f),
});
const term: Col = {
  key: "pct",
  label: "Term",
  hideBelow: 1300,
  sort: (r) => r.pct,
  render: (r) =>
    r.termLabel ? (
      <div className="min-w-[96px]">
        <div role="img" aria-label={`${Math.round(r.pct)}% of the term gone`} className="h-1.5 overflow-hidden rounded-full bg-line">
          <div className="h-full bg-primary" style={{ width: `${r.pct}%` }} />
        </div>
        <div className="mt-0.5 text-[12px] text-muted">{r.termLabel}</div>
      </div>
    ) : (
      EM_DASH
    ),
};
const matures = (label = "Matures"): Col => ({
  key: "due",
  label,
  sort: (r) => r.due ?? "9999",
  render: (r) => {
    if (!r.due) return EM_DASH;
    const days = daysBetween(todayIso(), r.due);
    return (
      <span className="num whitespace-nowrap">
        {fmtDate(r.due)}
        {!r.closed && days >= 0 && days <= 30 && <Badge className="ml-1.5">{days === 0 ? "today" : daysLeftText(days)}</Badge>}
      </span>
    );
  },
});
const balanceOn: Col = {
  key: "balanceOn",
  label: "Balance on",
  sort: (r) => r.balanceOn ?? "",
  render: (r) => (
    <span className="num whitespace-nowrap">
      {dateOr(r.balanceOn)}
      {r.stale && !r.closed && (
        <Badge tone="warning" className="ml-1.5">
          update
        </Badge>
      )}
    </span>
  ),
};
const next = (label: string): Col => ({
  key: "next",
  label,
  sort: (r) => r.next?.date ?? "9999",
  render: (r) =>
    r.next ? (
      <span className="num whitespace-nowrap">
        {fmtDate(r.next.date)} · {inr(r.next.amount)}
      </span>
    ) : (
      EM_DASH
    ),
});
const freq = (v: unknown, fallback: string) => (FREQUENCY_OPTIONS.find((o) => o.value === (str(v) || fallback))?.label ?? str(v)).toLowerCase();

export function fixedColumns(kind: RowKind, type: string): Col[] {
  switch (kind) {
    case "deposit":
      return [
        rateCol(type === "bond" ? "Coupon" : "Rate"),
        money("invested", type === "rd" ? "Paid in" : "Invested", (r) => r.invested, 1000),
        money("value", "Value today", (r) => r.value),
        {
          key: "gain",
          label: "Interest",
          r: true,
          hideBelow: 1400,
          sort: (r) => r.gain,
          render: (r) => (
            <>
              {signedInr(r.gain)}
              {!r.closed && r.h.data.payout === "payout" && <div className="text-[12px] text-muted">paid out</div>}
            </>
          ),
          total: gainTotal,
        },
        term,
        matures(),
        money("atMaturity", "At maturity", (r) => r.atMaturity, 1000),
      ];
    case "balance": {
      const cols: Col[] = [
        balanceOn,
        rateCol("Expected"),
        money("invested", "Contributed", (r) => r.invested, 1000),
        money("value", "Value today", (r) => r.value),
        { key: "gain", label: "Gain", r: true, hideBelow: 1400, sort: (r) => r.gain, render: (r) => signedInr(r.gain), total: gainTotal },
      ];
      return type === "ppf" || type === "ssy" ? [...cols, term, matures()] : cols;
    }
    case "cash":
      return [
        { key: "kind", label: "Account type", render: (r) => ({ nre: "NRE", nro: "NRO", fcnr: "FCNR" })[str(r.h.data.account_kind)] ?? "Resident" },
        balanceOn,
        money("value", "Balance", (r) => r.value),
      ];
    case "annuity":
      return [
        { key: "pension", label: "Pension", r: true, sort: (r) => readNumber(r.h.data.pension), render: (r) => `${inr(readNumber(r.h.data.pension))} ${freq(r.h.data.frequency, "monthly")}` },
        money("atMaturity", "Received so far", (r) => r.atMaturity),
        next("Next payout"),
        money("value", "Refundable", (r) => r.value),
        term,
        matures("Last payout"),
      ];
    case "apy":
      return [
        { key: "contribution", label: "Contribution", r: true, render: (r) => `${inr(readNumber(r.h.data.contribution))} ${freq(r.h.data.frequency, "monthly")}` },
        money("value", "Paid so far", (r) => r.value),
        next("Next due"),
        { key: "pension", label: "Pension at 60", r: true, render: (r) => `${inr(readNumber(r.h.data.pension))} / mo` },
        term,
        matures("Pension from"),
      ];
  }
}
