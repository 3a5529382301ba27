/** The columns of each asset type's table on the property, insurance and loan lists. */
import { fmtDate, todayIso } from "@/engines/dates";
import { fmtNum, inr, inrShort } from "@/engines/money";
import { readNumber } from "@/engines/catalog";
import type { HoldingsColumn } from "@/pages/assets/HoldingsTable";
import { Badge, SignedValue } from "@/ui";
import { dueBadge, type CategoryRow } from "./categoryRows";

type Column = HoldingsColumn<CategoryRow>;

const sum = (rows: CategoryRow[], pick: (r: CategoryRow) => number) => inr(rows.reduce((s, r) => s + pick(r), 0));
const dateSort = (d: string | null) => d ?? "9999-12-31";

function money(key: string, label: string, pick: (r: CategoryRow) => number, extra: Partial<Column> = {}): Column {
  return {
    key,
    label,
    r: true,
    sort: pick,
    render: (r) => <span className="num">{inr(pick(r))}</span>,
    total: (rows) => <span className="num">{sum(rows, pick)}</span>,
    ...extra,
  };
}

function date(key: string, label: string, pick: (r: CategoryRow) => string | null, badge = false, extra: Partial<Column> = {}): Column {
  return {
    key,
    label,
    sort: (r) => dateSort(pick(r)),
    render: (r) => {
      const d = pick(r);
      if (!d) return "—";
      const soon = badge ? dueBadge(todayIso(), d, r.closed) : null;
      return (
        <span className="inline-flex items-center gap-1.5 whitespace-nowrap">
          {soon && <Badge tone="warning">{soon}</Badge>}
          {fmtDate(d)}
        </span>
      );
    },
    ...extra,
  };
}

const cost = (extra: Partial<Column> = {}) => money("invested", "Cost", (r) => r.invested, { hideBelow: 1000, ...extra });
const valueToday = money("value", "Value today", (r) => r.value, { render: (r) => <b className="num">{inr(r.value)}</b> });
const gain: Column = {
  key: "gain",
  label: "Gain",
  r: true,
  hideBelow: 1300,
  sort: (r) => r.gain,
  render: (r) => <SignedValue value={r.gain}>{inr(Math.abs(r.gain))}</SignedValue>,
  total: (rows) => {
    const g = rows.reduce((s, r) => s + r.gain, 0);
    return <SignedValue value={g}>{inr(Math.abs(g))}</SignedValue>;
  },
};
const valuedOn: Column = {
  key: "valuedOn",
  label: "Valued on",
  hideBelow: 1100,
  sort: (r) => dateSort(r.valuedOn),
  render: (r) =>
    r.valuedOn ? (
      <span className="inline-flex items-center gap-1.5 whitespace-nowrap">
        {fmtDate(r.valuedOn)}
        {r.stale && <Badge tone="warning">update</Badge>}
      </span>
    ) : (
      "—"
    ),
};

const text = (v: unknown) => (typeof v === "string" ? v : "");

function loanRateCell(r: CategoryRow) {
  const rate = r.loan?.rate ?? readNumber(r.data.rate);
  const stored = text(r.data.rate_type);
  const kind = text(r.data.kind).toLowerCase();
  const type = stored || (kind.includes("home") || kind.includes("property") ? "floating" : "fixed");
  return (
    <span className="inline-flex flex-col">
      <span className="num">{rate.toFixed(2)}%</span>
      <span className="text-[12px] text-muted">{type}</span>
    </span>
  );
}

function loanEmiCell(r: CategoryRow) {
  if (r.loanEmi > 0 || r.closed || !r.loan) return <span className="num">{r.loanEmi > 0 ? inr(r.loanEmi) : "—"}</span>;
  const next = r.loan.nextDue;
  if (!(r.loan.emi > 0) || !next) return "—";
  const bullet = text(r.data.repayment) === "bullet";
  return (
    <span className="inline-flex flex-col items-end">
      <span className="num">{inr(r.loan.emi)}</span>
      <span className="text-[12px] text-muted">
        {bullet ? "due" : "from"} {fmtDate(next.date)}
      </span>
    </span>
  );
}

/** The columns of one asset type's table. */
export function categoryColumns(type: string): Column[] {
  switch (type) {
    case "real_estate":
      return [
        date("bought", "Bought", (r) => text(r.data.purchase_date) || null),
        cost(),
        valueToday,
        gain,
        {
          key: "cagr",
          label: "Growth a year",
          r: true,
          hideBelow: 1300,
          sort: (r) => (r.cagr === null ? -Infinity : r.cagr),
          render: (r) => (r.cagr === null ? "—" : <SignedValue value={r.cagr}>{`${(r.cagr * 100).toFixed(1)}%`}</SignedValue>),
        },
        valuedOn,
      ];
    case "gold":
      return [
        {
          key: "grams",
          label: "Weight",
          r: true,
          sort: (r) => readNumber(r.data.grams),
          render: (r) => <span className="num">{fmtNum(readNumber(r.data.grams), 1)} g</span>,
          total: (rows) => <span className="num">{fmtNum(rows.reduce((s, r) => s + readNumber(r.data.grams), 0), 1)} g</span>,
        },
        {
          key: "karat",
          label: "Purity",
          sort: (r) => readNumber(r.data.karat, 22),
          render: (r) => `${readNumber(r.data.karat, 22)}K`,
        },
        cost({ hideBelow: undefined }),
        valueToday,
        gain,
      ];
    case "sgb":
      return [
        {
          key: "units",
          label: "Units",
          r: true,
          sort: (r) => readNumber(r.data.units),
          render: (r) => <span className="num">{fmtNum(readNumber(r.data.units), 0)} g</span>,
        },
        date("issued", "Issued on", (r) => text(r.data.issue_date) || null),
        cost({ hideBelow: undefined }),
        valueToday,
        gain,
        date("due", "Matures", (r) => r.due),
      ];
    case "term":
      return [
        money("cover", "Sum assured", (r) => r.cover, { render: (r) => <b className="num">{inrShort(r.cover)}</b> }),
        money("premium", "Premium a year", (r) => r.premium),
        date("due", "Next premium", (r) => r.due, true),
        date("ends", "Cover ends", (r) => text(r.data.end_date) || null),
      ];
    case "health":
      return [
        money("cover", "Sum insured", (r) => r.cover),
        money("premium", "Premium a year", (r) => r.premium),
        date("due", "Renews", (r) => r.due, true),
        { key: "covered", label: "Covers", hideBelow: 1100, render: (r) => text(r.data.covered) || "—" },
      ];
    case "life":
      return [
        money("cover", "Sum assured", (r) => r.cover),
        money("premium", "Premium a year", (r) => r.premium),
        date("due", "Next premium", (r) => r.due, true),
        money("invested", "Premiums paid", (r) => r.invested, { hideBelow: 1100 }),
        money("value", "Surrender value", (r) => r.value),
        date("maturity", "Matures", (r) => text(r.data.maturity) || null),
      ];
    case "loan":
      return [
        { key: "rate", label: "Rate", r: true, sort: (r) => r.loan?.rate ?? readNumber(r.data.rate), render: loanRateCell },
        money("invested", "Borrowed", (r) => r.invested, { hideBelow: 1000 }),
        money("value", "Outstanding", (r) => r.value),
        money("emi", "EMI", (r) => r.loanEmi, { render: loanEmiCell }),
        money("interest", "Interest paid", (r) => r.loan?.interestPaid ?? 0, { hideBelow: 1100 }),
        {
          key: "repaid",
          label: "Repaid",
          hideBelow: 1300,
          sort: (r) => r.repaid ?? 0,
          render: (r) => (
            <span className="inline-flex min-w-24 flex-col gap-1">
              <span className="h-1.5 overflow-hidden rounded-sm bg-soft" aria-hidden>
                <span className="block h-full bg-primary" style={{ width: `${Math.min(1, Math.max(0, r.repaid ?? 0)) * 100}%` }} />
              </span>
              <span className="text-[12px] text-muted">{Math.round((r.repaid ?? 0) * 100)}% repaid</span>
            </span>
          ),
        },
        date("due", "Ends", (r) => r.due),
      ];
    default:
      return [cost({ hideBelow: undefined }), valueToday, gain, valuedOn];
  }
}
