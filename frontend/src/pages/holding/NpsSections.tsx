/** The NPS page's cards: where the money is invested, each statement, and contributions by year. */
import { readNumber } from "@/engines/catalog";
import { fmtDate, fyLabel, fyOf } from "@/engines/dates";
import { fmtNum, inr, inrChange, inrShort, pct } from "@/engines/money";
import { NPS_CLASSES, type NpsContribution, type NpsPoint, type NpsScheme } from "@/engines/nps";
import { TAX_LIMITS } from "@/engines/taxRules";
import { Card, paletteColor } from "@/ui";

type Data = Record<string, unknown>;
const list = <T,>(v: unknown): T[] => (Array.isArray(v) ? (v.filter((x) => x && typeof x === "object") as T[]) : []);
const str = (v: unknown) => (typeof v === "string" ? v : "");

export function WhereInvested({ data }: { data: Data }) {
  const schemes = list<NpsScheme>(data.schemes);
  const total = schemes.reduce((s, x) => s + readNumber(x.value), 0);
  const navDate = str(data.nav_date);
  if (!schemes.length || !total)
    return (
      <Card title="Where it's invested" pad>
        <p className="text-muted">The scheme split comes from an imported statement.</p>
      </Card>
    );
  const classes = NPS_CLASSES.map((c, i) => ({ ...c, color: paletteColor(i), rows: schemes.filter((s) => s.assetClass === c.key) }))
    .map((c) => ({ ...c, value: c.rows.reduce((s, x) => s + readNumber(x.value), 0) }))
    .filter((c) => c.value > 0);
  const charges = data.charges;
  return (
    <Card title="Where it's invested" sub={navDate ? `NAVs of ${fmtDate(navDate)}` : "From the latest statement"}>
      <div className="px-5 pt-4">
        <div role="img" aria-label={classes.map((c) => `${c.label} ${pct(c.value / total, 0)}`).join(", ")} className="flex h-2.5 gap-[2px] overflow-hidden rounded-sm">
          {classes.map((c) => (
            <span key={c.key} style={{ width: `${(c.value / total) * 100}%`, background: c.color }} />
          ))}
        </div>
      </div>
      <div className="overflow-x-auto">
        <table className="mt-3 w-full text-[13px]">
          <thead>
            <tr className="text-left text-muted">
              <th className="px-5 py-2 font-medium">Scheme</th>
              <th className="px-3 py-2 text-right font-medium">Units</th>
              <th className="px-3 py-2 text-right font-medium">NAV</th>
              <th className="px-5 py-2 text-right font-medium">Value</th>
            </tr>
          </thead>
          <tbody>
            {classes.flatMap((c) =>
              c.rows.map((s, i) => (
                <tr key={`${c.key}${i}`} className="border-t border-line">
                  <td className="px-5 py-2">
                    <div className="text-ink">
                      {c.label} · Scheme {c.key} · {pct(readNumber(s.value) / total)}
                    </div>
                    <div className="text-[12px] text-muted">{s.pfm}</div>
                  </td>
                  <td className="num px-3 py-2 text-right">{fmtNum(readNumber(s.units), 4)}</td>
                  <td className="num px-3 py-2 text-right">{fmtNum(readNumber(s.nav), 4)}</td>
                  <td className="num px-5 py-2 text-right">{inr(readNumber(s.value))}</td>
                </tr>
              )),
            )}
            <tr className="border-t border-border font-medium text-ink">
              <td className="px-5 py-2">Total</td>
              <td />
              <td />
              <td className="num px-5 py-2 text-right">{inr(total)}</td>
            </tr>
          </tbody>
        </table>
      </div>
      {charges !== undefined && charges !== null && charges !== "" && (
        <p className="px-5 py-3 text-[13px] text-muted">Charges deducted to date: {inr(readNumber(charges))} (taken as units, already inside the value)</p>
      )}
    </Card>
  );
}

export function NpsStatements({ data }: { data: Data }) {
  const points = list<NpsPoint>(data.points).sort((a, b) => (a.date < b.date ? -1 : 1));
  const rows = points.map((p, i) => {
    const prev = points[i - 1];
    const put = prev ? readNumber(p.contributed) - readNumber(prev.contributed) : null;
    const grew = prev ? readNumber(p.value) - readNumber(prev.value) - (put ?? 0) : null;
    return { p, put, grew };
  });
  return (
    <Card title="Statements" sub="Value on each statement date, and what changed since the one before">
      {rows.length === 0 ? (
        <p className="px-5 py-4 text-muted">No statements imported yet.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]">
            <thead>
              <tr className="text-left text-muted">
                {["Valued on", "Value", "Contributed", "Gain", "Put in since", "Grew since"].map((h, i) => (
                  <th key={h} className={i ? "px-3 py-2 text-right font-medium" : "px-5 py-2 font-medium"}>
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {[...rows].reverse().map(({ p, put, grew }) => (
                <tr key={p.date} className="border-t border-line">
                  <td className="num px-5 py-2">{fmtDate(p.date)}</td>
                  <td className="num px-3 py-2 text-right">{inr(readNumber(p.value))}</td>
                  <td className="num px-3 py-2 text-right">{inr(readNumber(p.contributed))}</td>
                  <td className="num px-3 py-2 text-right">{inrChange(readNumber(p.value) - readNumber(p.contributed), true)}</td>
                  <td className="num px-3 py-2 text-right">{put === null ? "—" : inrChange(put, true)}</td>
                  <td className="num px-3 py-2 text-right">{grew === null ? "—" : inrChange(grew, true)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Card>
  );
}

export function NpsContributions({ data, today }: { data: Data; today: string }) {
  const lines = list<NpsContribution>(data.contributions);
  const periods = list<{ from: string; to: string }>(data.periods);
  const years = [...new Set([...lines.map((l) => fyOf(l.date)), ...periods.map((p) => fyOf(p.from))])].sort((a, b) => b - a);
  const contributed = readNumber(data.contributed);
  return (
    <Card
      title="Contributions"
      sub={`Your own count towards 80CCD(1B), up to ${inrShort(TAX_LIMITS.nps)} a year over the ₹1.5 L of 80C; the employer's fall under 80CCD(2)`}
    >
      {years.length === 0 ? (
        <p className="px-5 py-4 text-muted">Contributions come from imported statements, one financial year at a time.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]">
            <thead>
              <tr className="text-left text-muted">
                <th className="px-5 py-2 font-medium">Date</th>
                <th className="px-3 py-2 font-medium">Particulars</th>
                <th className="px-3 py-2 text-right font-medium">Your own</th>
                <th className="px-3 py-2 text-right font-medium">Employer's</th>
                <th className="px-5 py-2 text-right font-medium">Total</th>
              </tr>
            </thead>
            {years.map((fy) => {
              const rows = lines.filter((l) => fyOf(l.date) === fy);
              const until = `${fy + 1}-03-31` < today ? `${fy + 1}-03-31` : today;
              const covered = periods.some((p) => p.from <= `${fy}-04-01` && p.to >= until);
              const sum = (k: "employee" | "employer" | "total") => rows.reduce((s, r) => s + readNumber(r[k]), 0);
              return (
                <tbody key={fy}>
                  <tr className="border-t border-line bg-sunken font-medium text-ink">
                    <td colSpan={2} className="px-5 py-1.5">
                      {fyLabel(fy)}
                      {!covered && <span className="font-normal text-muted"> · part of the year imported</span>}
                    </td>
                    <td className="num px-3 py-1.5 text-right">{inr(sum("employee"))}</td>
                    <td className="num px-3 py-1.5 text-right">{inr(sum("employer"))}</td>
                    <td className="num px-5 py-1.5 text-right">{inr(sum("total"))}</td>
                  </tr>
                  {rows.length === 0 ? (
                    <tr>
                      <td colSpan={5} className="px-5 py-2 text-muted">
                        No contributions this year.
                      </td>
                    </tr>
                  ) : (
                    rows.map((r, i) => (
                      <tr key={`${r.ref}${i}`} className="border-t border-line">
                        <td className="num px-5 py-1.5">{fmtDate(r.date)}</td>
                        <td className="px-3 py-1.5">{r.particulars}</td>
                        <td className="num px-3 py-1.5 text-right">{inr(readNumber(r.employee))}</td>
                        <td className="num px-3 py-1.5 text-right">{inr(readNumber(r.employer))}</td>
                        <td className="num px-5 py-1.5 text-right">{inr(readNumber(r.total))}</td>
                      </tr>
                    ))
                  )}
                </tbody>
              );
            })}
          </table>
        </div>
      )}
      {periods.length > 0 && (
        <p className="px-5 py-3 text-[13px] text-muted">
          {contributed > 0 ? `${inr(contributed)} contributed since opening. ` : ""}Older years appear as you import their statements.
        </p>
      )}
    </Card>
  );
}
