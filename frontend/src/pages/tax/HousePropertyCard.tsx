import { Link } from "react-router";
import { inr } from "@/engines/money";
import { propertyUses } from "@/engines/property";
import { HOUSE_LOSS_SET_OFF, type TaxPlan } from "@/engines/taxRules";
import { Card } from "@/ui";
import { Signed } from "@/pages/cashflow/Signed";

const useLabel = (use: string) => propertyUses.find((u) => u.value === use)?.label ?? use;


/** Each property's income or loss for the year under the old regime. */
export function HousePropertyCard({ house }: { house: TaxPlan["house"] }) {
  const applies = house.filter((h) => !h.tax.notApplicable);
  const total = applies.reduce((s, h) => ({ rent: s.rent + h.tax.rent, interest: s.interest + h.tax.interestAllowed, income: s.income + h.tax.income }), { rent: 0, interest: 0, income: 0 });
  const cell = "num px-3 py-2 text-right";
  return (
    <Card title="Income from house property" sub="Old regime. Rent less property tax, the 30% standard deduction and home-loan interest">
      <div className="overflow-x-auto">
        <table className="w-full text-[13px]">
          <thead className="text-left text-[12px] text-muted">
            <tr>
              {["Property", "Rent", "Interest allowed", "Income / loss", "Set off this year"].map((h, i) => (
                <th key={h} className={i ? "px-3 py-2 text-right font-medium" : "px-5 py-2 font-medium"}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {house.map(({ id, name, tax }) => {
              const na = !!tax.notApplicable;
              return (
                <tr key={id}>
                  <td className="px-5 py-2">
                    <Link to={`/property/${id}`} className="font-medium text-primary hover:underline">
                      {name}
                    </Link>
                    <div className="text-[12px] text-muted">{tax.notApplicable ?? useLabel(tax.use)}</div>
                  </td>
                  <td className={cell}>{na ? "—" : inr(tax.rent)}</td>
                  <td className={cell}>{na ? "—" : inr(tax.interestAllowed)}</td>
                  <td className={cell}>{na ? "—" : <Signed value={tax.income} format={inr} />}</td>
                  <td className={cell}>{na || tax.income >= 0 ? "—" : inr(tax.setOff)}</td>
                </tr>
              );
            })}
            {applies.length > 1 && (
              <tr className="font-semibold">
                <td className="px-5 py-2">All properties</td>
                <td className={cell}>{inr(total.rent)}</td>
                <td className={cell}>{inr(total.interest)}</td>
                <td className={cell}>
                  <Signed value={total.income} format={inr} />
                </td>
                <td className={cell} title={total.income < 0 ? "₹2 lakh a year across all properties" : undefined}>
                  {total.income < 0 ? inr(Math.min(-total.income, HOUSE_LOSS_SET_OFF)) : "—"}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
      <p className="px-5 py-3 text-[12px] text-muted">
        A loss from house property is set off against other income up to ₹2 lakh a year in all; the rest is carried forward for 8 years. Self-occupied homes allow interest
        up to ₹2 lakh. Under the new regime only a let-out property&apos;s interest counts, and a loss can&apos;t be set off.
      </p>
    </Card>
  );
}
