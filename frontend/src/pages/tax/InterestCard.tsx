import { inr, inrShort } from "@/engines/money";
import { NRO_TDS_RATE, type TaxPlan } from "@/engines/taxRules";
import { Badge, Card } from "@/ui";

const NRO_PCT = Math.round(NRO_TDS_RATE * 1000) / 10;

/** Interest income by bank in the year, with where TDS is likely. */
export function InterestCard({ plan }: { plan: TaxPlan }) {
  const rows = plan.interest;
  return (
    <Card
      title={`Interest income · TDS under ${plan.labels.tds}`}
      right={
        <span className="num text-[13px] text-muted">
          {inr(plan.interestTotal)} taxable
        </span>
      }
    >
      {rows.length === 0 ? (
        <p className="px-5 py-4 text-muted">No FD, RD, post office or bond interest in {plan.fyLabel}.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]">
            <thead className="text-left text-[12px] text-muted">
              <tr>
                <th className="px-5 py-2 font-medium">Bank</th>
                <th className="px-3 py-2 text-right font-medium">Interest in the year</th>
                <th className="px-3 py-2 text-right font-medium">TDS</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-line">
              {rows.map((r) => (
                <tr key={r.institution}>
                  <td className="px-5 py-2">
                    {r.institution}
                    {r.exempt > 0 && (
                      <Badge tone="soft" className="ml-2">
                        NRE · tax-free
                      </Badge>
                    )}
                  </td>
                  <td className="num px-3 py-2 text-right">{inr(r.amount)}</td>
                  <td className="px-3 py-2 text-right">
                    <span className="inline-flex flex-wrap justify-end gap-1">
                      {r.nro > 0 && <Badge tone="warning">NRO: {NRO_PCT}% TDS</Badge>}
                      {r.amount - r.exempt - r.nro > 0 &&
                        (r.tdsLikely ? <Badge tone="warning">Over {inrShort(plan.tdsThreshold)}: 10% TDS</Badge> : <span className="text-muted">Below {inrShort(plan.tdsThreshold)}</span>)}
                    </span>
                  </td>
                </tr>
              ))}
              <tr className="font-semibold">
                <td className="px-5 py-2">Total</td>
                <td className="num px-3 py-2 text-right">{inr(rows.reduce((s, r) => s + r.amount, 0))}</td>
                <td />
              </tr>
            </tbody>
          </table>
        </div>
      )}
      <p className="px-5 py-3 text-[12px] text-muted">
        Projected to 31 March from your deposits. Banks deduct 10% TDS once interest from one bank crosses {inr(plan.tdsThreshold)} in the year
        {plan.senior ? " (senior citizen limit)" : ""}; NRO interest has {NRO_PCT}% TDS from the first rupee (more with surcharge). If your total income is below the taxable
        limit, give the bank <b>{plan.labels.form}</b> at the start of the year. Interest is taxed at your slab rate either way; TDS is only an advance. Capital gains are on
        the Capital gains tab.
      </p>
    </Card>
  );
}
