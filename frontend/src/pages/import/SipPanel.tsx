/** SIP plans checked against the statement just imported: confirmed, changed, missed, and plans to set up. */
import { useState } from "react";
import { Link } from "react-router";
import { useInvalidateAll } from "@/state/AppContext";
import type { ImportStats, SipSuggestion } from "@/data/importsCas";
import { deleteTransaction } from "@/data/records";
import { keepInstalment, saveSip } from "@/data/sips";
import { fmtDate } from "@/engines/dates";
import { inr } from "@/engines/money";
import { Button, Card, useConfirm, useToast, failureToast } from "@/ui";
import { count } from "@/engines/plural";

export const shortFund = (name: string) => name.replace(/ - (direct|regular) plan.*$/i, "").replace(/ - growth.*$/i, "");

export function SipPanel({ stats }: { stats: ImportStats }) {
  const confirm = useConfirm();
  const toast = useToast();
  const invalidate = useInvalidateAll();
  const [gone, setGone] = useState<ReadonlySet<number>>(new Set());
  const [setUp, setSetUp] = useState<ReadonlySet<number>>(new Set());
  const [busy, setBusy] = useState(false);
  const confirmed = stats.sips.reduce((n, r) => n + r.matched.length + r.changed.length, 0);
  if (!stats.sips.length && !stats.sipSuggestions.length) return null;

  const act = async (work: () => Promise<unknown>, after: () => void) => {
    setBusy(true);
    try {
      await work();
      after();
      await invalidate();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };
  const hide = (id: number) => setGone((s) => new Set(s).add(id));
  const remove = async (id: number, date: string, amount: number) => {
    const ok = await confirm({
      title: "Remove this instalment?",
      body: `The ${fmtDate(date)} SIP instalment of ${inr(amount)} is deleted from the ledger.`,
      confirm: "Remove",
      danger: true,
    });
    if (ok) await act(() => deleteTransaction(id), () => hide(id));
  };
  const plan = (s: SipSuggestion, i: number) =>
    act(
      () =>
        saveSip({
          instrumentId: s.instrumentId,
          memberId: s.memberId,
          folio: s.folio,
          amount: s.amount,
          frequency: "monthly",
          day: s.day,
          start: s.since,
          end: null,
          status: "active",
          generatedThrough: s.lastBuy,
          stepUp: 0,
        }),
      () => setSetUp((x) => new Set(x).add(i)),
    );

  return (
    <Card title="SIPs checked against this statement" pad>
      <ul className="space-y-2 text-[13px] text-ink-2">
        {confirmed > 0 && (
          <li>
            {count(confirmed, "expected instalment")} confirmed and replaced by the statement's entries.
          </li>
        )}
        {stats.sips.flatMap((r) =>
          r.changed.map((p) => (
            <li key={`c${p.auto.id}`}>
              {shortFund(r.name)}: the {fmtDate(p.auto.date)} instalment was {inr(p.real.amount)}, not {inr(p.auto.amount)}. If the SIP amount changed,{" "}
              <Link className="text-primary underline-offset-2 hover:underline" to={`/investments/${r.instrumentId}-${r.memberId}`}>
                update the plan
              </Link>
              .
            </li>
          )),
        )}
        {stats.sips.flatMap((r) =>
          r.missed
            .filter((t) => !gone.has(t.id))
            .map((t) => (
              <li key={`m${t.id}`} className="flex flex-wrap items-center gap-2">
                <span>
                  {shortFund(r.name)}: no purchase on or near {fmtDate(t.date)} ({inr(t.amount)}). Bounced or paused?
                </span>
                <Button size="sm" variant="outline" disabled={busy} onClick={() => remove(t.id, t.date, t.amount)}>
                  Remove it
                </Button>
                <Button size="sm" variant="ghost" disabled={busy} onClick={() => act(() => keepInstalment(t.id), () => hide(t.id))}>
                  Keep
                </Button>
              </li>
            )),
        )}
        {stats.sipSuggestions.map((s, i) =>
          setUp.has(i) ? (
            <li key={`s${i}`}>SIP set up for {shortFund(s.name)}.</li>
          ) : (
            <li key={`s${i}`} className="flex flex-wrap items-center gap-2">
              <span>
                {shortFund(s.name)} looks like a monthly SIP of {inr(s.amount)} around day {s.day}, with no plan in Brisvale.
              </span>
              <Button size="sm" variant="outline" disabled={busy} onClick={() => plan(s, i)}>
                Set up SIP
              </Button>
            </li>
          ),
        )}
      </ul>
    </Card>
  );
}
