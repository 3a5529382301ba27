/** What paying more, or a rate change, would do to the loan. */
import { useState, type ReactNode } from "react";
import { fmtMonth } from "@/engines/dates";
import { prepayWhatIf, rateWhatIf, type LoanSummary } from "@/engines/loans/cost";
import type { LoanData } from "@/engines/loans/schedule";
import { inr, parseAmount } from "@/engines/money";
import { Field, SectionCard, Segmented, TextInput } from "@/ui";
import { durationText } from "./loanText";
import { count } from "@/engines/plural";

export function LoanWhatIf({ data, summary, today, floating }: { data: LoanData; summary: LoanSummary; today: string; floating: boolean }) {
  const [mode, setMode] = useState<"extra" | "rate">("extra");
  const [lump, setLump] = useState("");
  const [monthly, setMonthly] = useState("");
  const [effect, setEffect] = useState<"tenure" | "emi">("tenure");
  const [rate, setRate] = useState("");
  const [cost, setCost] = useState("");
  const [keep, setKeep] = useState<"emi" | "tenure">("emi");

  const lumpValue = Math.min(Math.max(0, parseAmount(lump) ?? 0), summary.outstanding);
  const monthlyValue = Math.max(0, parseAmount(monthly) ?? 0);
  const rateValue = rate.trim() === "" ? NaN : Number(rate.replace(/,/g, ""));
  const costValue = Math.max(0, parseAmount(cost) ?? 0);

  let body: ReactNode;
  if (mode === "extra") {
    if (lumpValue > 0 || monthlyValue > 0) {
      const r = prepayWhatIf(data, today, { lump: lumpValue, monthly: monthlyValue, effect });
      body = (
        <ul className="flex flex-col gap-1" data-testid="what-if-result">
          <li>Interest still to come falls by {inr(Math.max(0, r.interestSaved))}</li>
          {r.monthsCut > 0 && r.endDate && (
            <li>
              The loan ends {durationText(r.monthsCut)} sooner, in {fmtMonth(r.endDate)}
            </li>
          )}
          {r.emiChange < -1 && (
            <li>
              The EMI falls by {inr(-r.emiChange)} to {inr(r.emi)}
            </li>
          )}
          {!floating && <li>A fixed-rate loan may charge for prepaying; that isn't counted here.</li>}
        </ul>
      );
    } else body = <p>Enter an amount to see the interest it saves and the new end date.</p>;
  } else if (Number.isFinite(rateValue) && rateValue > 0 && rateValue < 40) {
    const r = rateWhatIf(data, today, { rate: rateValue, keep, cost: costValue });
    body = (
      <ul className="flex flex-col gap-1" data-testid="what-if-result">
        <li>
          At {rateValue}%, interest still to come would be {r.interestSaved >= 0 ? "lower" : "higher"} by {inr(Math.abs(r.interestSaved))}
        </li>
        {r.monthsCut !== 0 && r.endDate && (
          <li>
            The loan would end {durationText(r.monthsCut)} {r.monthsCut > 0 ? "sooner" : "later"}, in {fmtMonth(r.endDate)}
          </li>
        )}
        {Math.abs(r.emiChange) > 1 && (
          <li>
            The EMI would be {inr(r.emi)}, {r.emiChange < 0 ? "lower" : "higher"} by {inr(Math.abs(r.emiChange))}
          </li>
        )}
        {costValue > 0 && r.interestSaved > 0 && (
          <li>
            {r.breakEvenMonths === null
              ? `The ${inr(costValue)} cost is more than the interest saved`
              : `The ${inr(costValue)} cost is covered by the interest saved in ${count(r.breakEvenMonths, "month")}; after it, ${inr(Math.abs(r.net))} ${r.net >= 0 ? "less" : "more"} is paid in all`}
          </li>
        )}
      </ul>
    );
  } else {
    body = <p>Enter a rate you've been offered, by your own bank or another, to see what the rest of the loan would cost at it.</p>;
  }

  return (
    <SectionCard
      title="What if"
      sub="Try a change. Nothing here is saved"
      action={
        <Segmented
          value={mode}
          onChange={setMode}
          options={[
            { value: "extra", label: "Pay extra" },
            { value: "rate", label: "Another rate" },
          ]}
        />
      }
    >
      <div className="flex flex-col gap-4 px-5 py-4">
        {mode === "extra" ? (
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Lump sum now (₹)">
              <TextInput inputMode="decimal" value={lump} onChange={(e) => setLump(e.target.value)} />
            </Field>
            <Field label="Extra every month (₹)">
              <TextInput inputMode="decimal" value={monthly} onChange={(e) => setMonthly(e.target.value)} />
            </Field>
            {lumpValue > 0 && (
              <div className="flex flex-col gap-1.5 sm:col-span-2">
                <span className="text-[13px] font-medium text-ink-2">The lump sum would</span>
                <Segmented
                  size="md"
                  value={effect}
                  onChange={setEffect}
                  options={[
                    { value: "tenure", label: "End the loan sooner (same EMI)" },
                    { value: "emi", label: "Lower the EMI (same end date)" },
                  ]}
                />
              </div>
            )}
          </div>
        ) : (
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Rate to compare (% a year)" hint={`Now ${summary.rate.toFixed(2)}%`}>
              <TextInput inputMode="decimal" value={rate} onChange={(e) => setRate(e.target.value)} />
            </Field>
            <Field label="Cost of switching (₹)" optional hint="Conversion fee, or a new lender's fees">
              <TextInput inputMode="decimal" value={cost} onChange={(e) => setCost(e.target.value)} />
            </Field>
            <div className="flex flex-col gap-1.5 sm:col-span-2">
              <span className="text-[13px] font-medium text-ink-2">Keep the same</span>
              <Segmented
                size="md"
                value={keep}
                onChange={setKeep}
                options={[
                  { value: "emi", label: "EMI (the loan ends sooner)" },
                  { value: "tenure", label: "End date (the EMI changes)" },
                ]}
              />
            </div>
          </div>
        )}
        <div className="text-[14px] text-ink-2">{body}</div>
        <p className="text-[12px] text-muted">
          Switching lenders can also mean new mortgage registration and legal charges. Information only, not advice.
        </p>
      </div>
    </SectionCard>
  );
}
