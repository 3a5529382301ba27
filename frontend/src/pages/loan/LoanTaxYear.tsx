/** A year's interest and principal, and the sections of the tax law they count under. */
import { useState } from "react";
import { Link } from "react-router";
import { fyLabel, fyOf } from "@/engines/dates";
import { loanTax } from "@/engines/loans/cost";
import type { LoanData } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { LabeledSelect, SectionCard } from "@/ui";
import { Row } from "./panelParts";

export function LoanTaxYear({ data, today, propertyId, homeLoan }: { data: LoanData; today: string; propertyId: number | null; homeLoan: boolean }) {
  const current = fyOf(today);
  const [fy, setFy] = useState(current);
  const tax = loanTax(data, fy);
  const window = tax.window ?? null;
  return (
    <SectionCard
      title="Tax this year"
      sub="What was paid in the year, and where it counts"
      action={
        <LabeledSelect label="Year" value={String(fy)} onChange={(v) => setFy(Number(v))}>
          {[current, current - 1, current - 2].map((y) => (
            <option key={y} value={y}>
              {fyLabel(y)}
            </option>
          ))}
        </LabeledSelect>
      }
    >
      <ul className="divide-y divide-line">
        <Row label="Interest paid" value={inr(tax.interest)} hint={tax.interestSection ? `Section ${tax.interestSection}` : "No deduction"} />
        <Row
          label="Principal repaid"
          value={inr(tax.principal)}
          hint={tax.principalSection ? `Section ${tax.principalSection}, prepayments included` : "No deduction"}
        />
        {window && (
          <Row
            label="80E years"
            value={`${fyLabel(window.firstFy)} to ${fyLabel(window.lastFy)}`}
            hint={window.expected ? "Starts the year interest is first paid" : tax.inWindow ? "This year counts" : "This year is outside them"}
          />
        )}
      </ul>
      <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
        {tax.note}
        {fy === current && " The year isn't over: these are the payments up to its end, as scheduled."}
        {homeLoan && propertyId !== null && (
          <>
            {" "}
            <Link to={`/property/${propertyId}`} className="text-primary hover:underline">
              See the property's tax working
            </Link>
            .
          </>
        )}
      </p>
    </SectionCard>
  );
}
