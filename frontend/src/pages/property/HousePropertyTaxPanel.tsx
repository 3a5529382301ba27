/** Income from house property for a chosen year and regime, with what counts under 80C. */
import { useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { fyLabel, fyOf } from "@/engines/dates";
import { inr } from "@/engines/money";
import type { PropertyModel } from "@/engines/property";
import { housePropertyTax } from "@/engines/propertyReturns";
import { LabeledSelect, SectionCard, Segmented, cx } from "@/ui";

function Line({ label, value, minus, bold }: { label: string; value: number; minus?: boolean; bold?: boolean }) {
  return (
    <div className={cx("flex items-baseline justify-between gap-4 py-1.5", bold && "font-semibold")}>
      <span className="text-ink-2">{label}</span>
      <span className="num">{minus && value > 0 ? `−${inr(value)}` : inr(value)}</span>
    </div>
  );
}

export function HousePropertyTaxPanel({ model, today }: { model: PropertyModel; today: string }) {
  const thisYear = fyOf(today);
  const [fy, setFy] = useState(thisYear);
  const [regime, setRegime] = useState<"old" | "new">("old");
  const t = derivedOf(model, `houseTax:${fy}:${regime}`, () => housePropertyTax(model, fy, regime));
  const letOut = t.use === "let_out";
  const loss = t.income < 0;

  return (
    <SectionCard
      title="Tax"
      sub="Income from house property, and what counts under 80C"
      action={
        <div className="flex flex-wrap items-center gap-2">
          <LabeledSelect label="Year" value={String(fy)} onChange={(v) => setFy(Number(v))}>
            {[thisYear, thisYear - 1, thisYear - 2].map((y) => (
              <option key={y} value={y}>
                {fyLabel(y)}
              </option>
            ))}
          </LabeledSelect>
          <Segmented
            value={regime}
            onChange={setRegime}
            options={[
              { value: "old", label: "Old" },
              { value: "new", label: "New" },
            ]}
          />
        </div>
      }
    >
      <div className="px-5 py-3 text-[14px]">
        {t.notApplicable ? (
          <p className="text-muted">
            {t.notApplicable}
            {t.stampDuty80c > 0 && ` Stamp duty and registration of ${inr(t.stampDuty80c)} count under 80C this year.`}
          </p>
        ) : (
          <div className="divide-y divide-line">
            {letOut ? (
              <>
                <Line label="Rent for the year" value={t.rent} />
                <Line label="Property tax paid" value={t.municipalTax} minus />
                <Line label="Standard deduction (30%)" value={t.standardDeduction} minus />
                <Line label="Home-loan interest" value={t.interest} minus />
                {t.preConstruction > 0 && <Line label="Interest before completion (⅕)" value={t.preConstruction} minus />}
              </>
            ) : (
              <>
                <Line label="Home-loan interest paid" value={t.interest} />
                {t.preConstruction > 0 && <Line label="Interest before completion (⅕)" value={t.preConstruction} />}
                <Line label={regime === "old" ? "Allowed (up to ₹2 L)" : "Allowed under the new regime"} value={t.interestAllowed} />
                <p className="py-1.5 text-[13px] text-muted">Self-occupied: interest up to ₹2 lakh, old regime only</p>
              </>
            )}
            <Line label={loss ? "Loss from this property" : "Taxable income from this property"} value={Math.abs(t.income)} bold />
            {loss && <Line label="Set off against your other income" value={t.setOff} />}
            {t.carryForward > 0 && <Line label="Carried forward (8 years)" value={t.carryForward} />}
            {regime === "old" && t.principal80c > 0 && <Line label="Principal repaid, under 80C" value={t.principal80c} />}
            {regime === "old" && t.stampDuty80c > 0 && <Line label="Stamp duty & registration, under 80C" value={t.stampDuty80c} />}
            {regime === "new" && letOut && loss && (
              <p className="py-1.5 text-[13px] text-muted">
                Under the new regime a loss from house property can't be set off or carried forward.
              </p>
            )}
          </div>
        )}
      </div>
    </SectionCard>
  );
}
