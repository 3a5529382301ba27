/** What the property asks of the owner each month, and the same by financial year. */
import { fmtMonth, fyLabel } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import type { CarryMonth, CarryYear } from "@/engines/propertyReturns";
import { SectionCard } from "@/ui";

const coveredPct = (c: number) => `${Math.round(Math.min(c, 9.99) * 100)}%`;

export function RentalCarry({ month, now, years }: { month: string; now: CarryMonth; years: ReadonlyArray<CarryYear> }) {
  const outOfPocket = now.net < 0;
  return (
    <SectionCard title="Monthly carry" sub={`What this property asks of you in ${fmtMonth(month)}: rent in, EMI and upkeep out`}>
      <div className="grid gap-5 px-5 py-4 md:grid-cols-2">
        <dl className="flex flex-col gap-1.5 text-[14px]">
          <div className="flex justify-between">
            <dt className="text-ink-2">Rent</dt>
            <dd className="num">{inr(now.rent)}</dd>
          </div>
          {now.emi > 0 && (
            <div className="flex justify-between">
              <dt className="text-ink-2">EMI ({inrShort(now.interest)} of it interest)</dt>
              <dd className="num">{inr(-now.emi)}</dd>
            </div>
          )}
          {now.upkeep > 0 && (
            <div className="flex justify-between">
              <dt className="text-ink-2">Maintenance and property tax, a month</dt>
              <dd className="num">{inr(-now.upkeep)}</dd>
            </div>
          )}
          <div className="flex justify-between border-t border-line pt-1.5 font-semibold">
            <dt>{outOfPocket ? "You put in" : "Left over"}</dt>
            <dd className={outOfPocket ? "num dn" : "num up"}>{inr(Math.abs(now.net))} a month</dd>
          </div>
        </dl>
        <div className="text-[13px] text-ink-2">
          {now.emi > 0 && now.emiCovered !== null ? (
            <>
              <div>
                <b className="num text-lg text-ink">{coveredPct(now.emiCovered)}</b> of the EMI is paid by the rent
              </div>
              <div className="my-2 h-2 overflow-hidden rounded-sm bg-soft" role="img" aria-label={`${coveredPct(now.emiCovered)} of the EMI`}>
                <span className="block h-full bg-primary" style={{ width: `${Math.min(1, now.emiCovered) * 100}%` }} />
              </div>
              <div>
                {now.emiCovered >= 1 ? "The rent pays the whole EMI." : `${inr(now.emi - now.rent)} of the EMI comes from your pocket.`}
              </div>
            </>
          ) : (
            <p>No EMI this month. The rent, less upkeep, is what the property earns you.</p>
          )}
        </div>
      </div>
      {years.length > 0 && (
        <div className="overflow-x-auto border-t border-line">
          <table className="w-full text-[13px]">
            <thead className="text-muted">
              <tr>
                <th className="px-5 py-2 text-left font-medium">Year</th>
                <th className="px-3 py-2 text-right font-medium">Rent</th>
                <th className="px-3 py-2 text-right font-medium">EMIs</th>
                <th className="px-3 py-2 text-right font-medium">Upkeep</th>
                <th className="px-3 py-2 text-right font-medium">You put in</th>
                <th className="px-5 py-2 text-right font-medium">EMI covered</th>
              </tr>
            </thead>
            <tbody className="num">
              {years.slice(0, 6).map((y) => (
                <tr key={y.fy} className="border-t border-line">
                  <td className="px-5 py-2 text-left">{fyLabel(y.fy)}</td>
                  <td className="px-3 py-2 text-right">{inr(y.rent)}</td>
                  <td className="px-3 py-2 text-right">{inr(y.emi)}</td>
                  <td className="px-3 py-2 text-right">{inr(y.upkeep)}</td>
                  <td className="px-3 py-2 text-right">{y.net > 0 ? `+${inr(y.net)}` : inr(-y.net)}</td>
                  <td className="px-5 py-2 text-right">{y.emiCovered === null ? "—" : `${Math.round(y.emiCovered * 100)}%`}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </SectionCard>
  );
}
