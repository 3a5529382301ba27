/** The loan page's right column: cost, rate history, prepayments, a what-if, its property, tax and closing today. */
import { Pencil } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Link } from "react-router";
import { useProperty } from "@/data/propertyQueries";
import { fmtDate, fmtMonth, fyLabel, fyOf } from "@/engines/dates";
import { loanChargeLabel } from "@/engines/loans/kinds";
import { loanCharges, loanTax, prepayWhatIf, rateWhatIf, type LoanSummary } from "@/engines/loans/cost";
import { rateHistory, type LoanData, type LoanPlan } from "@/engines/loans/schedule";
import { inr, inrShort, parseAmount } from "@/engines/money";
import { linkedLoanOutstanding, propertyModel } from "@/engines/property";
import { monthlyCarry, propertySummary } from "@/engines/propertyReturns";
import { Button, Field, LabeledSelect, NoticeStrip, SectionCard, Segmented, SignedValue, TextInput, cx } from "@/ui";
import { durationText } from "./loanText";
import { count } from "@/engines/plural";

type Entry = Record<string, unknown>;

export function Row({ label, value, hint, bold }: { label: ReactNode; value: ReactNode; hint?: ReactNode; bold?: boolean }) {
  return (
    <li className={cx("flex items-baseline justify-between gap-4 px-5 py-2.5 text-[14px]", bold && "font-semibold")}>
      <div className="min-w-0">
        <div className="text-ink">{label}</div>
        {hint && <div className="text-[13px] font-normal text-muted">{hint}</div>}
      </div>
      <div className="num shrink-0 text-right text-ink">{value}</div>
    </li>
  );
}

const list = (data: LoanData, key: string): Entry[] => (Array.isArray(data[key]) ? (data[key] as Entry[]) : []);

export function LoanCost({
  data,
  summary,
  closed,
  onAddCharge,
  onEditCharge,
  onEditPrepayment,
}: {
  data: LoanData;
  summary: LoanSummary;
  closed: boolean;
  onAddCharge: () => void;
  onEditCharge: (entry: Entry) => void;
  onEditPrepayment: (entry: Entry) => void;
}) {
  const charges = loanCharges(data, "9999-12-31");
  const paidOutLess = summary.principal < summary.sanctioned;
  const received = summary.principal - summary.chargesFinanced;
  const interest = summary.interestPaid + summary.interestToCome + summary.interestAdded;
  const stored = (c: { date: string; kind: string; amount: number }) =>
    c.kind === "prepayment_charge"
      ? list(data, "prepayments").find((p) => p.date === c.date && Number(p.charge) === c.amount)
      : list(data, "charges").find((e) => e.date === c.date && e.kind === c.kind && Number(e.amount) === c.amount);
  return (
    <SectionCard
      title="Cost of this loan"
      sub="Interest and every fee, over the loan's whole life"
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAddCharge}>
            Add charge
          </Button>
        )
      }
    >
      <ul className="divide-y divide-line">
        <Row
          label={paidOutLess ? "Paid out" : "Borrowed"}
          value={inr(summary.principal)}
          hint={[
            paidOutLess ? `of ${inr(summary.sanctioned)} sanctioned` : null,
            summary.chargesFinanced > 0 ? `${inr(received)} reached you; ${inr(summary.chargesFinanced)} of charges came out of it` : null,
          ]
            .filter(Boolean)
            .join(" · ")}
        />
        <Row label="Interest paid so far" value={inr(summary.interestPaid)} />
        <Row
          label="Interest still to come"
          value={inr(summary.interestToCome)}
          hint={summary.interestToCome > 0 ? "At today's rate, with no more prepayments" : undefined}
        />
        {summary.interestAdded > 0 && (
          <Row label="Interest added to the loan" value={inr(summary.interestAdded)} hint="Built up before the EMIs; it is repaid inside them" />
        )}
        {summary.gst > 0 && <Row label="GST on interest" value={inr(summary.gst)} hint="18% on each EMI's interest" />}
        {charges.length === 0 ? (
          <li className="px-5 py-3">
            <NoticeStrip
              action={
                !closed && (
                  <Button size="sm" variant="outline" onClick={onAddCharge}>
                    Add charge
                  </Button>
                )
              }
            >
              Processing fee, mortgage registration or loan insurance? Add them to see the full cost
            </NoticeStrip>
          </li>
        ) : (
          charges.map((c, i) => {
            const entry = stored(c);
            const note = typeof c.note === "string" ? c.note : "";
            return (
              <li key={`${c.date}-${c.kind}-${i}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="text-ink">{loanChargeLabel(c.kind)}</div>
                  <div className="text-[13px] text-muted">
                    {[fmtDate(c.date), c.financed && note !== "Cut from the payout" ? "added to the loan" : null, note || null]
                      .filter(Boolean)
                      .join(" · ")}
                  </div>
                </div>
                <span className="num">{inr(c.amount)}</span>
                {!closed && entry && (
                  <Button
                    size="sm"
                    variant="ghost"
                    aria-label="Edit charge"
                    onClick={() => (c.kind === "prepayment_charge" ? onEditPrepayment(entry) : onEditCharge(entry))}
                  >
                    <Pencil className="size-3.5" aria-hidden />
                  </Button>
                )}
              </li>
            );
          })
        )}
        <Row
          bold
          label="What borrowing costs"
          value={inr(summary.totalCost)}
          hint={[`${inr(interest)} interest`, summary.gst > 0 ? `${inr(summary.gst)} GST` : null, summary.chargesTotal > 0 ? `${inr(summary.chargesTotal)} charges` : null]
            .filter(Boolean)
            .join(" + ")}
        />
        <Row label="Repaid for every ₹1 received" value={summary.repaidPerRupee === null ? "—" : `₹${summary.repaidPerRupee.toFixed(2)}`} />
        <Row
          label="Effective rate a year"
          value={summary.effectiveRate === null ? "—" : `${(summary.effectiveRate * 100).toFixed(2)}%`}
          hint={
            charges.length
              ? "Interest compounding monthly, with the charges counted. Compare with the APR on the bank's Key Facts Statement"
              : "Interest compounding monthly. Charges would raise it"
          }
        />
      </ul>
    </SectionCard>
  );
}

export function RateHistory({
  data,
  plan,
  closed,
  move,
  onAdd,
  onEdit,
}: {
  data: LoanData;
  plan: LoanPlan;
  closed: boolean;
  move: { setOn: string; then: number; now: number; change: number; lastMove: string } | null;
  onAdd: () => void;
  onEdit: (entry: Entry) => void;
}) {
  const history = rateHistory(data);
  const stored = list(data, "rate_changes");
  const rows = history.map((h, i) => ({ ...h, first: i === 0, entry: i === 0 ? null : (stored.find((e) => e.from === h.from) ?? null) })).reverse();
  return (
    <SectionCard
      title="Rate history"
      sub={plan.floating ? "A floating rate: it moves with the bank's benchmark" : "A fixed rate"}
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            Rate changed
          </Button>
        )
      }
    >
      <ul className="divide-y divide-line">
        {rows.map((r) => (
          <li key={`${r.from}-${r.rate}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
            <div className="min-w-0 flex-1">
              <div className="text-ink">{fmtDate(r.from)}</div>
              <div className="text-[13px] text-muted">
                {r.first ? "When the loan started" : r.entry?.effect === "emi" ? "EMI changed" : "EMI stayed, end date moved"}
              </div>
            </div>
            {r.change !== null && (
              <SignedValue value={-r.change}>
                {r.change >= 0 ? "+" : "−"}
                {Math.abs(r.change).toFixed(2)}
              </SignedValue>
            )}
            <span className="num w-16 text-right font-medium">{r.rate.toFixed(2)}%</span>
            {!closed && r.entry && (
              <Button size="sm" variant="ghost" aria-label={`Edit the rate change of ${fmtDate(r.from)}`} onClick={() => onEdit(r.entry!)}>
                <Pencil className="size-3.5" aria-hidden />
              </Button>
            )}
          </li>
        ))}
      </ul>
      {move && (
        <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
          RBI repo rate: {move.then}% when this rate was set ({fmtMonth(move.setOn)}), {move.now}% now
          {Math.abs(move.change) >= 0.005
            ? ` (${move.change >= 0 ? "+" : "−"}${Math.abs(move.change).toFixed(2)} points, last moved ${fmtDate(move.lastMove)})`
            : " (no change)"}
          .
        </p>
      )}
    </SectionCard>
  );
}

export function PrepaymentList({
  data,
  summary,
  closed,
  onAdd,
  onEdit,
}: {
  data: LoanData;
  summary: LoanSummary;
  closed: boolean;
  onAdd: () => void;
  onEdit: (entry: Entry) => void;
}) {
  const items = [...list(data, "prepayments")].reverse();
  const total = items.reduce((s, p) => s + (Number(p.amount) || 0), 0);
  return (
    <SectionCard
      title="Prepayments"
      sub="Money paid over and above the EMIs"
      stats={
        items.length
          ? [
              { label: "prepaid", value: inr(total) },
              { label: "interest saved", value: inr(Math.max(0, summary.prepaySaved)) },
            ]
          : []
      }
      action={
        !closed && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            Record prepayment
          </Button>
        )
      }
    >
      {items.length === 0 ? (
        <p className="px-5 py-4 text-muted">
          Paid a lump sum towards the loan? Record it so the outstanding, the interest and the end date match the bank's.
        </p>
      ) : (
        <>
          <ul className="divide-y divide-line" data-testid="prepayments">
            {items.map((p, i) => (
              <li key={`${String(p.date)}-${i}`} className="flex items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="text-ink">{fmtDate(String(p.date ?? ""))}</div>
                  <div className="text-[13px] text-muted">
                    {p.effect === "emi" ? "Lowered the EMI" : "Ended the loan sooner"}
                    {Number(p.charge) > 0 && ` · ${inr(Number(p.charge))} charge`}
                  </div>
                </div>
                <span className="num font-medium">{inr(Number(p.amount) || 0)}</span>
                {!closed && (
                  <Button size="sm" variant="ghost" aria-label={`Edit the prepayment of ${fmtDate(String(p.date ?? ""))}`} onClick={() => onEdit(p)}>
                    <Pencil className="size-3.5" aria-hidden />
                  </Button>
                )}
              </li>
            ))}
          </ul>
          {summary.prepayMonths > 0 && (
            <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
              Together they end the loan {durationText(summary.prepayMonths)} sooner.
            </p>
          )}
        </>
      )}
    </SectionCard>
  );
}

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

export function CloseToday({
  close,
  summary,
  plan,
}: {
  close: { owed: number; interest: number; charge: number; total: number; lockInUntil: string | null };
  summary: LoanSummary;
  plan: LoanPlan;
}) {
  const saved = summary.interestToCome - close.interest - close.charge;
  return (
    <SectionCard title="Close it today" sub="What it would take to repay the loan now">
      <ul className="divide-y divide-line">
        <Row label="Still owed" value={inr(close.owed)} />
        <Row label="Interest since the last EMI" value={inr(close.interest)} />
        <Row
          label="Foreclosure charge"
          value={inr(close.charge)}
          hint={
            plan.foreclosurePct > 0
              ? `${plan.foreclosurePct}% of what's owed, plus 18% GST`
              : plan.floating
                ? "None on a floating-rate loan to an individual"
                : "None recorded: check the loan agreement and add it under Edit"
          }
        />
        <Row bold label="To close today" value={inr(close.total)} />
        {summary.interestToCome > 0 && (
          <Row
            label="Interest you'd no longer pay"
            value={<SignedValue value={saved}>{inr(saved)}</SignedValue>}
            hint="Interest still to come, less the interest and charge above"
          />
        )}
      </ul>
      {close.lockInUntil && (
        <p className="border-t border-line px-5 py-3 text-[13px] text-muted">
          Lock-in until {fmtDate(close.lockInUntil)}: most lenders won't take full repayment before then.
        </p>
      )}
    </SectionCard>
  );
}
