/** How the property does as an investment: yields, growth, occupancy and per-area figures. */
import type { ReactNode } from "react";
import { fmtNum, inr, inrShort } from "@/engines/money";
import type { PropertyYields } from "@/engines/propertyReturns";
import { Button, NoticeStrip, SectionCard, SignedValue } from "@/ui";
import { signedPct } from "@/engines/signs";
import { count } from "@/engines/plural";

function Row({ label, value, hint }: { label: string; value: number | null; hint: ReactNode }) {
  return (
    <li className="flex items-baseline justify-between gap-4 px-5 py-2.5">
      <div className="min-w-0">
        <div className="text-[14px] text-ink">{label}</div>
        <div className="text-[13px] text-muted">{hint}</div>
      </div>
      <SignedValue value={value}>{signedPct(value)}</SignedValue>
    </li>
  );
}

export function InvestmentView({
  yields,
  hasRent,
  area,
  unit,
  onAddArea,
}: {
  yields: PropertyYields;
  hasRent: boolean;
  area: number | null;
  unit: string;
  onAddArea: () => void;
}) {
  const y = yields;
  return (
    <SectionCard title="Investment view" sub="How the property is doing as an investment">
      <ul className="divide-y divide-line">
        {hasRent && (
          <>
            <Row label="Gross rental yield" value={y.grossYield} hint={`${inrShort(y.annualRent)} rent a year ÷ value`} />
            <Row label="Net rental yield" value={y.netYield} hint={`after ${inr(y.annualUpkeep)} upkeep in the last 12 months`} />
            <Row label="Net yield on what you paid" value={y.yieldOnCost} hint={`on ${inr(y.capital)} buying & building`} />
          </>
        )}
        <Row label="Value growth a year" value={y.appreciation} hint="Latest value against cost, since bought" />
        {hasRent && (
          <>
            <Row label="Rent growth a year" value={y.rentGrowth} hint="First rent to today's" />
            <li className="flex items-baseline justify-between gap-4 px-5 py-2.5">
              <div>
                <div className="text-[14px] text-ink">Let out</div>
                <div className="text-[13px] text-muted">
                  {y.vacantMonths >= 0.5 ? `${count(Math.round(y.vacantMonths), "month")} empty in all` : "No empty months"}
                </div>
              </div>
              <span className="num text-ink">{y.occupancyPct === null ? "—" : `${Math.round(y.occupancyPct * 100)}%`}</span>
            </li>
            {y.deposit > 0 && (
              <li className="flex items-baseline justify-between gap-4 px-5 py-2.5">
                <div>
                  <div className="text-[14px] text-ink">Deposit held</div>
                  <div className="text-[13px] text-muted">Owed back to the tenant</div>
                </div>
                <span className="num text-ink">{inr(y.deposit)}</span>
              </li>
            )}
          </>
        )}
        <li className="px-5 py-3">
          {area && y.perArea ? (
            <>
              <div className="mb-2 text-[14px] text-ink">
                Per {unit} ({fmtNum(area)} {unit})
              </div>
              <dl className="grid grid-cols-3 gap-3 text-[13px]">
                <div>
                  <dt className="text-muted">Cost</dt>
                  <dd className="num text-ink">{inr(y.perArea.cost)}</dd>
                </div>
                <div>
                  <dt className="text-muted">Value</dt>
                  <dd className="num text-ink">{inr(y.perArea.value)}</dd>
                </div>
                <div>
                  <dt className="text-muted">Rent a month</dt>
                  <dd className="num text-ink">{y.perArea.rent > 0 ? inr(y.perArea.rent) : "—"}</dd>
                </div>
              </dl>
            </>
          ) : (
            <NoticeStrip
              action={
                <Button size="sm" variant="outline" onClick={onAddArea}>
                  Add area
                </Button>
              }
            >
              Add the area to see cost, value and rent per sq ft
            </NoticeStrip>
          )}
        </li>
      </ul>
    </SectionCard>
  );
}
