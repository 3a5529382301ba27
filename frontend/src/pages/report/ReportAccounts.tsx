/** "Every account": one table per kind of holding, largest first, with who holds it and the nominee. */
import type { ReactNode } from "react";
import { fmtDate } from "@/engines/dates";
import { accountNumber, insuranceCover, loanEmi, manualOf, openPositionsByValue, shortInstrumentName, toNumber } from "@/engines/familyReport";
import { asksForNominee } from "@/engines/members";
import { inr } from "@/engines/money";
import type { ManualRow, PortfolioModel, Position } from "@/engines/portfolio";
import { ReportTable, type ReportColumn } from "./ReportTable";

const dash = (v: string | null | undefined) => (v && v.trim() ? v.trim() : "—");

function Group<T>({ title, label = "Total", total, columns, rows, rowKey }: {
  title: string;
  label?: string;
  total: number;
  columns: ReadonlyArray<ReportColumn<T>>;
  rows: ReadonlyArray<T>;
  rowKey: (row: T) => string;
}) {
  if (rows.length === 0) return null;
  return (
    <div className="mt-3">
      <div className="flex items-baseline justify-between border-b-2 border-[var(--ink)] pb-1">
        <h3>{title}</h3>
        <span className="text-[9pt]">
          {label} <b className="num">{inr(total)}</b>
        </span>
      </div>
      <ReportTable columns={columns} rows={rows} rowKey={rowKey} />
    </div>
  );
}

export function ReportAccounts({ p, owner, today }: { p: PortfolioModel; owner: (id: number | null) => string; today: string }) {
  const nominee = (r: ManualRow): ReactNode =>
    r.asset.nominee?.trim() ? r.asset.nominee.trim() : asksForNominee(r.asset.type) ? <span className="not-set">Not set</span> : "—";
  const name = { cell: (r: ManualRow) => r.asset.name };
  const institution = { cell: (r: ManualRow) => dash(r.asset.institution) };
  const number = { cell: (r: ManualRow) => dash(accountNumber(r.data)) };
  const holder = { cell: (r: ManualRow) => owner(r.asset.member_id) };
  const value = { cell: (r: ManualRow) => inr(r.value) };
  const key = (r: ManualRow) => String(r.asset.id);
  const sum = (rows: ManualRow[], f: (r: ManualRow) => number) => rows.reduce((s, r) => s + f(r), 0);

  const positions = openPositionsByValue(p.positions);
  const fixed = manualOf(p, "fixed");
  const property = manualOf(p, "property");
  const insurance = manualOf(p, "insurance");
  const loans = manualOf(p, "loan");

  return (
    <section>
      <h2>Every account</h2>
      <p className="text-[9pt] text-[var(--muted)]">
        Values are as of {fmtDate(today)}: funds at the latest NAV, shares at the last market price, deposits and schemes estimated
        from their rates. Nominees marked “not set” need updating with the institution.
      </p>
      <Group<Position>
        title="Mutual funds, shares and ETFs"
        total={positions.reduce((s, x) => s + x.value, 0)}
        rows={positions}
        rowKey={(x) => x.key}
        columns={[
          { head: "Holding", cell: (x) => shortInstrumentName(x.instrument.name) },
          { head: "Held by", cell: (x) => owner(x.memberId) },
          { head: "Folio / ticker", cell: (x) => dash(x.folio || x.instrument.symbol || x.instrument.isin) },
          { head: "Value", cell: (x) => inr(x.value) },
        ]}
      />
      <Group
        title="Deposits, savings and retirement"
        total={sum(fixed, (r) => r.value)}
        rows={fixed}
        rowKey={key}
        columns={[
          { head: "Account", ...name },
          { head: "Institution", ...institution },
          { head: "Account no.", ...number },
          { head: "Held by", ...holder },
          { head: "Nominee", cell: nominee },
          { head: "Matures", cell: (r) => fmtDate(r.maturity) },
          { head: "Value", ...value },
        ]}
      />
      <Group
        title="Property and gold"
        total={sum(property, (r) => r.value)}
        rows={property}
        rowKey={key}
        columns={[
          { head: "Item", ...name },
          { head: "Where / issuer", ...institution },
          { head: "Held by", ...holder },
          { head: "Nominee", cell: nominee },
          { head: "Value", ...value },
        ]}
      />
      <Group
        title="Insurance"
        label="Cover"
        total={sum(insurance, (r) => insuranceCover(r.data))}
        rows={insurance}
        rowKey={key}
        columns={[
          { head: "Policy", ...name },
          { head: "Insurer", ...institution },
          { head: "Policy no.", ...number },
          { head: "Insured", ...holder },
          { head: "Nominee", cell: nominee },
          { head: "Cover", cell: (r) => inr(insuranceCover(r.data)) },
          {
            head: "Premium",
            cell: (r) => {
              const premium = toNumber(r.data.premium);
              if (!premium) return "—";
              const freq = String(r.data.frequency ?? "").trim();
              return freq ? `${inr(premium)} ${freq}` : inr(premium);
            },
          },
        ]}
      />
      <Group
        title="Loans we owe"
        label="Outstanding"
        total={sum(loans, (r) => r.value)}
        rows={loans}
        rowKey={key}
        columns={[
          { head: "Loan", ...name },
          { head: "Lender", ...institution },
          { head: "Account no.", ...number },
          { head: "Borrower", ...holder },
          { head: "EMI", cell: (r) => (loanEmi(r.data) ? inr(loanEmi(r.data)) : "—") },
          { head: "Ends", cell: (r) => fmtDate(r.maturity) },
          { head: "Outstanding", ...value },
        ]}
      />
    </section>
  );
}
