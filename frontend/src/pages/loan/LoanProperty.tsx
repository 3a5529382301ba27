/** The property the loan is taken for, against what is owed. */
import { Link } from "react-router";
import { useProperty } from "@/data/propertyQueries";
import { inr, inrShort } from "@/engines/money";
import { linkedLoanOutstanding, propertyModel } from "@/engines/property";
import { monthlyCarry, propertySummary } from "@/engines/propertyReturns";
import { SectionCard } from "@/ui";
import { Row } from "./panelParts";

export function LoanProperty({ propertyId, outstanding, today }: { propertyId: number; outstanding: number; today: string }) {
  const query = useProperty(propertyId);
  const view = query.data;
  if (!view || view.asset.type !== "real_estate") return null;
  const model = propertyModel(view.data, view.parts);
  const summary = propertySummary(model, today);
  const sold = !!summary.sale;
  const allOwed = view.parts.loans.reduce((s, l) => s + linkedLoanOutstanding(l.data, today, today), 0);
  const carry = monthlyCarry(model, today.slice(0, 7));
  const kind = typeof view.data.kind === "string" ? view.data.kind : "";
  const address = typeof view.data.address === "string" ? view.data.address : "";
  return (
    <SectionCard
      title="Property"
      sub="What this loan paid for"
      action={
        <Link to={`/property/${propertyId}`} className="text-[13px] font-medium text-primary hover:underline">
          Open
        </Link>
      }
    >
      <ul className="divide-y divide-line">
        <Row
          label={
            <Link to={`/property/${propertyId}`} className="hover:underline">
              {view.asset.name}
            </Link>
          }
          hint={[kind, address].filter(Boolean).join(" · ")}
          value={sold ? "Sold" : inrShort(summary.value)}
        />
        {!sold && (
          <>
            <Row
              label="Loan against its value"
              value={summary.value > 0 ? `${Math.round((allOwed / summary.value) * 100)}%` : "—"}
              hint={view.parts.loans.length > 1 ? `All ${view.parts.loans.length} loans on it: ${inr(allOwed)}` : `${inr(outstanding)} owed`}
            />
            <Row label="Your equity in it" value={inr(summary.equity)} hint="Value less what is owed" />
            {carry.emi > 0 && carry.rent > 0 && (
              <Row
                label="Rent pays"
                value={`${Math.round(Math.min(carry.emiCovered ?? 0, 9.99) * 100)}% of the EMI`}
                hint={`${inr(carry.rent)} rent against ${inr(carry.emi)} of EMIs this month`}
              />
            )}
          </>
        )}
      </ul>
    </SectionCard>
  );
}
