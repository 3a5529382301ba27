/** "Rate check" on an FD's page: its terms against the banks' cards, and what renewing would give. */
import { useState, type ReactNode } from "react";
import { useRateCards } from "@/data/propertyQueries";
import { BUILTIN_BANKS } from "@/engines/rateCards";
import { fmtDate, todayIso } from "@/engines/dates";
import { depositTerms, depositValue } from "@/engines/deposits";
import type { ManualRow } from "@/engines/portfolio";
import { cardScheme, findBank } from "@/engines/rateCards";
import { checkTerm, compareHolding, renewalAdvice } from "@/engines/rateCheck";
import { Button, Card, NoticeStrip } from "@/ui";
import { RateCheckDetails } from "./RateCheckDetails";
import { pastTermsLine, renewalLine, wholeHoldingLine } from "./rateCheckText";
import { RateCardManager } from "./RateCardManager";

const str = (v: unknown) => (typeof v === "string" ? v : "");
const bundled = BUILTIN_BANKS.map((b) => b.name);
const joined = bundled.length > 1 ? `${bundled.slice(0, -1).join(", ")} and ${bundled[bundled.length - 1]}` : bundled.join("");

export function RateCheck({ holding, closed }: { holding: ManualRow; closed: boolean }) {
  const { banks } = useRateCards();
  const [details, setDetails] = useState(false);
  const [manager, setManager] = useState<null | { newBank?: string }>(null);
  const { asset, data } = holding;
  const today = todayIso();
  const scheme = cardScheme(data);
  const institution = (asset.institution ?? "").trim();
  const bank = findBank(institution, banks);

  const managerDialog = manager && (
    <RateCardManager bank={bank?.bank} scheme={scheme ?? "domestic"} newBankName={manager.newBank} onClose={() => setManager(null)} />
  );

  if (scheme === null)
    return (
      <Card title="Rate check" pad>
        <p className="text-muted">FCNR deposits are priced in foreign currency, and their rate cards aren't covered yet.</p>
      </Card>
    );

  if (!bank)
    return (
      <Card title="Rate check" right={<Button onClick={() => setManager({})}>Rate cards</Button>} pad>
        <NoticeStrip action={<Button onClick={() => setManager({ newBank: institution })}>Add a rate card</Button>}>
          {institution ? `No rate cards for “${institution}” yet.` : "Set the bank on this FD to compare its rate."}{" "}
          {bundled.length ? `Rate cards come bundled for ${joined}, and you can add any bank's.` : "Add the bank's rate card to compare."}
        </NoticeStrip>
        {managerDialog}
      </Card>
    );

  const terms = depositTerms(data, today);
  const checks = terms.map((t, i) => checkTerm(i, t, bank, scheme, banks));
  const comparison = compareHolding(terms, bank, scheme, today);
  const last = terms[terms.length - 1];
  const maturity = str(last?.maturity);
  const advice =
    !closed && last && maturity
      ? renewalAdvice(
          maturity > today ? maturity : today,
          maturity > today ? depositValue(last, maturity) : last.endValue,
          bank,
          scheme,
          banks,
          str(data.compounding) || "quarterly",
        )
      : null;
  const renewal = advice ? renewalLine(advice, bank, today) : null;
  const past = pastTermsLine(checks);
  const whole = wholeHoldingLine(comparison);
  const lines: Array<{ label: string; body: ReactNode }> = [];
  if (advice) {
    lines.push({
      label: maturity <= today ? "Renewing now" : `Renewal · ${fmtDate(advice.date)}`,
      body: renewal ? (
        <>
          <b>{renewal.lead}</b>
          {renewal.rest}
        </>
      ) : (
        "The card has no rates for a year or longer."
      ),
    });
  }
  if (past) lines.push({ label: "Past terms", body: past });
  if (whole) lines.push({ label: "Whole holding", body: whole });

  return (
    <Card
      title="Rate check"
      sub={`${bank.name} ${scheme === "nre" ? "NRE" : "domestic"} rate cards · general rates, before tax`}
      right={
        <div className="flex gap-2">
          <Button variant="ghost" onClick={() => setDetails((d) => !d)} aria-expanded={details}>
            {details ? "Hide details" : "Show details"}
          </Button>
          <Button onClick={() => setManager({})}>Rate cards</Button>
        </div>
      }
      pad
    >
      {lines.length === 0 ? (
        <p className="text-muted">No {bank.name} card covers this FD's dates. Add one under Rate cards.</p>
      ) : (
        <dl className="flex flex-col gap-2 text-[13px]">
          {lines.map((l) => (
            <div key={l.label} className="grid grid-cols-[140px_1fr] gap-3">
              <dt className="text-muted">{l.label}</dt>
              <dd className="text-ink-2">{l.body}</dd>
            </div>
          ))}
        </dl>
      )}
      {details && <RateCheckDetails bank={bank} scheme={scheme} advice={advice} checks={checks} comparison={comparison} today={today} maturity={maturity} />}
      {managerDialog}
    </Card>
  );
}
