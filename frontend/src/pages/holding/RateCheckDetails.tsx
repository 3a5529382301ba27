/** The rate check in full: the renewal options, each term against its day's cards, and one-length rolling. */
import { fmtDate, fmtMonth, daysBetween } from "@/engines/dates";
import { inr, inrShort } from "@/engines/money";
import { slabLabel, tenorLabel, type Bank, type CardScheme } from "@/engines/rateCards";
import { STALE_DAYS, type HoldingComparison, type RenewalAdvice, type TermCheck } from "@/engines/rateCheck";
import { Badge } from "@/ui";
import { betterStrategy, rateText, verdictText } from "./rateCheckText";

export function RateCheckDetails({
  bank,
  scheme,
  advice,
  checks,
  comparison,
  today,
  maturity,
}: {
  bank: Bank;
  scheme: CardScheme;
  advice: RenewalAdvice | null;
  checks: ReadonlyArray<TermCheck>;
  comparison: HoldingComparison;
  today: string;
  maturity: string;
}) {
  const schemeWord = scheme === "nre" ? "NRE" : "domestic";
  const unconfirmed = checks.some((c) => c.outdated || c.elsewhere?.unconfirmed);
  const better = betterStrategy(comparison);
  const first = checks[0]?.start;
  return (
    <div className="mt-4 flex flex-col gap-5 border-t border-line pt-4 text-[13px]">
      {advice?.best && (
        <section>
          <h3 className="font-semibold text-ink">{maturity <= today ? "Renewing now" : `At renewal on ${fmtDate(advice.date)}`}</h3>
          <p className="mt-1 text-ink-2">
            <b>
              {tenorLabel(advice.best.length)} at {rateText(advice.best.rate)}
            </b>{" "}
            pays the most on {bank.name}'s {schemeWord} card{advice.best.slab.special ? ` (${advice.best.slab.special})` : ""}: about {inrShort(advice.best.value)} on{" "}
            {fmtDate(advice.best.maturity)} from {inrShort(advice.amount)}.
            {advice.oneYear && advice.breakeven !== null && (
              <>
                {" "}
                A 1-year FD at {rateText(advice.oneYear.rate)} only comes out ahead if 1-year rates are above {rateText(advice.breakeven)} when it matures in{" "}
                {fmtMonth(advice.oneYear.maturity)}.
              </>
            )}
            {advice.elsewhere[0] && advice.elsewhere[0].rate > advice.best.rate + 0.05 && (
              <> {advice.elsewhere[0].bank.name} pays {rateText(advice.elsewhere[0].rate)} for the same length.</>
            )}
          </p>
          {daysBetween(advice.seen, today) > STALE_DAYS ? (
            <p className="mt-1 text-warning">
              {bank.name}'s newest card here was last checked on {fmtDate(advice.seen)}, and rates may have changed since. Check the bank's site and add
              today's card under Rate cards.
            </p>
          ) : (
            maturity > today &&
            advice.stale && <p className="mt-1 text-muted">From the card as of {fmtDate(advice.seen)}. Expect it to change before the renewal.</p>
          )}
          <p className="mt-1 text-ink-2">
            {bank.name} by length:{" "}
            {advice.options.map((o, i) => (
              <span key={o.maturity}>
                {i > 0 && " · "}
                {o === advice.best ? <b>{`${tenorLabel(o.length)} ${rateText(o.rate)}`}</b> : `${tenorLabel(o.length)} ${rateText(o.rate)}`}
              </span>
            ))}
          </p>
          {advice.elsewhere.length > 0 && (
            <p className="mt-1 text-ink-2">
              Other banks for {tenorLabel(advice.best.length)}: {advice.elsewhere.slice(0, 4).map((e) => `${e.bank.name} ${rateText(e.rate)}`).join(" · ")}
            </p>
          )}
        </section>
      )}
      <section>
        <h3 className="font-semibold text-ink">Each term, against the cards that day</h3>
        {checks.every((c) => c.verdict === "no_card") ? (
          <p className="mt-1 text-muted">
            No {bank.name} card goes back to {first ? fmtDate(first) : "its start"}, so past terms can't be checked. Add the card from then under Rate cards.
          </p>
        ) : (
          <div className="mt-2 overflow-x-auto">
            <table className="w-full">
              <thead>
                <tr className="text-left text-muted">
                  <th className="py-1 pr-3 font-medium">#</th>
                  <th className="py-1 pr-3 font-medium">Started</th>
                  <th className="py-1 pr-3 text-right font-medium">Your rate</th>
                  <th className="py-1 pr-3 text-right font-medium">Card rate</th>
                  <th className="py-1 pr-3 font-medium">Best on {bank.name}'s card</th>
                  <th className="py-1 pr-3 font-medium">Best elsewhere</th>
                  <th className="py-1 font-medium">Verdict</th>
                </tr>
              </thead>
              <tbody>
                {checks.map((c) => {
                  const star = (on: boolean) => (on ? <span title="The card may have changed by this date">*</span> : null);
                  return (
                    <tr key={c.index} className="border-t border-line">
                      <td className="num py-1.5 pr-3">{c.index + 1}</td>
                      <td className="num py-1.5 pr-3">{c.start ? fmtDate(c.start) : "—"}</td>
                      <td className="num py-1.5 pr-3 text-right">{rateText(c.rate)}</td>
                      <td className="num py-1.5 pr-3 text-right">
                        {c.cardRate === null ? "—" : rateText(c.cardRate)}
                        {star(c.outdated)}
                      </td>
                      <td className="py-1.5 pr-3">{c.bestOnCard ? `${rateText(c.bestOnCard.rate)} · ${slabLabel(c.bestOnCard.slab)}` : "—"}</td>
                      <td className="py-1.5 pr-3">
                        {c.elsewhere ? `${rateText(c.elsewhere.rate)} · ${c.elsewhere.bank.name}` : "—"}
                        {star(!!c.elsewhere?.unconfirmed)}
                      </td>
                      <td className="py-1.5">
                        {c.verdict === "best" ? (
                          <Badge>Best on offer</Badge>
                        ) : c.verdict === "below_card" ? (
                          <Badge tone="warning">{verdictText(c)}</Badge>
                        ) : (
                          <span className="text-ink-2">{verdictText(c)}</span>
                        )}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            {unconfirmed && (
              <p className="mt-1 text-[12px] text-muted">
                * From a card last seen in force before this term started, or from more than a year before it, so the bank may have revised it by then.
                Add that day's card under Rate cards to be sure.
              </p>
            )}
          </div>
        )}
      </section>
      {comparison.skipped === "payout" || comparison.skipped === "withdrawal" ? (
        <p className="text-muted">
          The whole-holding comparison needs the interest reinvested, and {comparison.skipped === "payout" ? "this FD pays its interest out" : "money was taken out at a renewal"}.
        </p>
      ) : (
        !comparison.skipped &&
        comparison.actual !== null && (
          <section>
            <h3 className="font-semibold text-ink">The same money, rolled at one length</h3>
            <p className="mt-1 text-ink-2">
              {better
                ? `${better.label} would be worth ${inr(better.value)} on ${fmtDate(comparison.asOf)}, ${inr(better.diff)} more than the terms you chose.`
                : `The terms you chose did as well as any single length on ${bank.name}'s cards.`}
            </p>
            <table className="mt-2 w-full">
              <thead>
                <tr className="text-left text-muted">
                  <th className="py-1 pr-3 font-medium">Path</th>
                  <th className="py-1 pr-3 text-right font-medium">Worth on {fmtDate(comparison.asOf)}</th>
                  <th className="py-1 text-right font-medium">Against yours</th>
                </tr>
              </thead>
              <tbody>
                <tr className="border-t border-line font-semibold text-ink">
                  <td className="py-1.5 pr-3">The terms you chose</td>
                  <td className="num py-1.5 pr-3 text-right">{inr(comparison.actual)}</td>
                  <td />
                </tr>
                {comparison.strategies.map((s) => {
                  const d = s.value - comparison.actual!;
                  return (
                    <tr key={s.key} className="border-t border-line">
                      <td className="py-1.5 pr-3">
                        {s.label}
                        {s.staleRolls > 0 && <span className="text-muted"> · some renewals use a card that may have changed by then</span>}
                      </td>
                      <td className="num py-1.5 pr-3 text-right">{inr(s.value)}</td>
                      <td className="num py-1.5 text-right">{`${d < 0 ? "−" : "+"}${inr(Math.abs(d))}`}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </section>
        )
      )}
      <p className="text-[12px] text-muted">
        From the banks' published rate cards for the smallest amount band, not senior-citizen rates. Values assume interest is reinvested and ignore tax and
        early-closure penalties.
      </p>
    </div>
  );
}
