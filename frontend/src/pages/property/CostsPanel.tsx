/** The property's cost ledger: recurring upkeep, one-off costs and loan interest, folded by financial year. */
import { Pencil } from "lucide-react";
import { useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { fmtDate, fmtMonth, fyLabel, fyOf } from "@/engines/dates";
import { expandEntries, type PropertyEntry, type PropertyModel } from "@/engines/property";
import type { PropertySummary } from "@/engines/propertyReturns";
import { inr, pct } from "@/engines/money";
import { ExpandAllToggle, groupByFy, useYearFolding, YearGroupRows } from "@/pages/shared/yearFolding";
import { Badge, Button, SectionCard } from "@/ui";
import { costLines, isRecurringEntry, kindLabel, yearTotal, type CostLine } from "./costLedger";
import { ChangeOrStop, CostForm, MonthCorrection, type CostPreset } from "./CostDialogs";
import { COST_FREQUENCY_WORDS } from "./propertyText";

type Dialog =
  | { kind: "cost"; entry: PropertyEntry | null; preset?: CostPreset }
  | { kind: "month"; entry: PropertyEntry; date: string }
  | { kind: "change" | "stop"; entry: PropertyEntry };

export function CostsPanel({
  assetId,
  model,
  summary,
  today,
  preset,
  adding,
  onAddClosed,
  onDone,
}: {
  assetId: number;
  model: PropertyModel;
  summary: PropertySummary;
  today: string;
  /** What "Add cost" in the page header starts with. */
  preset: CostPreset;
  /** True while the page header asks for the cost form. */
  adding: boolean;
  onAddClosed: () => void;
  onDone: (message: string) => void;
}) {
  const [dialog, setDialog] = useState<Dialog | null>(null);
  // Kept with the model as read: a revisit, or the panel drawn again behind a dialog, draws the
  // ledger's lines from memory.
  const { lines, groups } = derivedOf(model, `costLines:${today}`, () => {
    const all = costLines(model.entries, model.loans, today);
    return { lines: all, groups: groupByFy(all, (l) => l.date) };
  });
  const folding = useYearFolding(groups.map((g) => g.fy));
  const recurring = model.entries.filter((e) => isRecurringEntry(e) && e.kind !== "sale" && e.kind !== "sale_cost");
  const open = adding ? ({ kind: "cost", entry: null, preset } as Dialog) : dialog;
  const close = () => {
    setDialog(null);
    if (adding) onAddClosed();
  };
  const saved = (m: string) => {
    close();
    onDone(m);
  };

  const stats = [
    { label: "buying & building", value: inr(summary.capital) },
    ...(model.loans.length
      ? [{ label: summary.loanCharges > 0 ? "loan interest & fees" : "loan interest", value: inr(summary.interestPaid + summary.loanCharges) }]
      : []),
    { label: "maintenance", value: inr(summary.maintenance) },
    { label: "tax & repairs", value: inr(summary.otherUpkeep) },
  ];

  const lineAction = (l: CostLine) => {
    if (!l.entry) return null;
    const entry = l.entry;
    if (isRecurringEntry(entry)) {
      return (
        <Button size="sm" variant="ghost" aria-label={`Correct ${fmtMonth(l.date)}`} onClick={() => setDialog({ kind: "month", entry, date: l.date })}>
          <Pencil className="size-3.5" aria-hidden />
        </Button>
      );
    }
    return (
      <Button
        size="sm"
        variant="ghost"
        aria-label={`Edit ${kindLabel(l.kind).toLowerCase()} on ${fmtDate(l.date)}`}
        onClick={() => setDialog({ kind: "cost", entry })}
      >
        <Pencil className="size-3.5" aria-hidden />
      </Button>
    );
  };

  return (
    <SectionCard
      title="Costs"
      sub={
        model.share < 1
          ? `Whole-property amounts; your ${pct(model.share, 0)} share is used in the totals`
          : "Everything the property has cost you, by financial year"
      }
      stats={stats}
      action={
        <div className="flex items-center gap-2">
          {groups.length > 1 && <ExpandAllToggle all={folding.all} setAll={folding.setAll} years={groups.length} />}
          <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "cost", entry: null, preset })}>
            Add cost
          </Button>
        </div>
      }
    >
      {recurring.length > 0 && (
        <ul className="divide-y divide-line border-b border-line" data-testid="recurring-costs">
          {recurring.map((e) => {
            const stopped = !!e.end_date && e.end_date < today;
            const paid = derivedOf(e, `paidUntil:${today}`, () => expandEntries([e], today).reduce((s, l) => s + l.amount, 0));
            const now = e.data.changes.filter((c) => c.from <= today).reduce((a, c) => c.amount, e.amount);
            return (
              <li key={e.id} className="flex flex-wrap items-center gap-3 px-5 py-2.5 text-[14px]">
                <div className="min-w-0 flex-1">
                  <div className="flex items-center gap-2 text-ink">
                    {kindLabel(e.kind)}
                    {stopped ? <Badge tone="outline">stopped {fmtDate(e.end_date)}</Badge> : <Badge>auto</Badge>}
                  </div>
                  <div className="text-[13px] text-muted">
                    {inr(now)} {COST_FREQUENCY_WORDS[e.frequency ?? ""] ?? ""}
                    {e.data.changes.length > 0 && ` (was ${inr(e.amount)} from ${fmtMonth(e.date)})`}
                    {` · since ${fmtDate(e.date)}`}
                    {e.end_date && e.end_date >= today && ` until ${fmtDate(e.end_date)}`}
                    {e.note && ` · ${e.note}`}
                  </div>
                </div>
                <div className="text-right">
                  <div className="num font-medium text-ink">{inr(paid)}</div>
                  <div className="text-[12px] text-muted">paid so far</div>
                </div>
                <div className="flex gap-1">
                  <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "change", entry: e })}>
                    Change amount
                  </Button>
                  {!stopped && (
                    <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "stop", entry: e })}>
                      Stop
                    </Button>
                  )}
                  <Button size="sm" variant="ghost" aria-label={`Edit ${kindLabel(e.kind).toLowerCase()}`} onClick={() => setDialog({ kind: "cost", entry: e })}>
                    <Pencil className="size-3.5" aria-hidden />
                  </Button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {lines.length === 0 ? (
        <p className="px-5 py-4 text-muted">
          No costs yet. Add the purchase price, stamp duty and registration; set up maintenance once and every month fills itself in.
        </p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]" data-testid="cost-ledger">
            <tbody>
              <YearGroupRows
                groups={groups}
                isOpen={folding.isOpen}
                toggle={folding.toggle}
                noun={["entry", "entries"]}
                summary={(g) => (
                  <>
                    <td />
                    <td className="num px-3 py-2 text-right font-medium">{inr(yearTotal(g.rows, model.share))}</td>
                    <td />
                  </>
                )}
                row={(l) => (
                  <tr key={l.key} className="border-t border-line" data-testid="cost-line">
                    <td className="px-3 py-2 whitespace-nowrap text-ink-2">{l.loan ? fyLabel(fyOf(l.date)) : fmtDate(l.date)}</td>
                    <td className="px-3 py-2">
                      <div className="flex items-center gap-2 text-ink">
                        {l.loan ? "Home-loan interest" : kindLabel(l.kind)}
                        {l.badge && <Badge tone={l.badge === "skipped" ? "outline" : "soft"}>{l.badge}</Badge>}
                      </div>
                      {l.loan ? (
                        <div className="text-muted">EMIs paid this year, interest part</div>
                      ) : (
                        l.note && !isRecurringEntry(l.entry ?? { frequency: null }) && <div className="text-muted">{l.note}</div>
                      )}
                    </td>
                    <td className="num px-3 py-2 text-right">{l.badge === "skipped" ? "—" : inr(l.amount)}</td>
                    <td className="px-3 py-2 text-right">{lineAction(l)}</td>
                  </tr>
                )}
              />
            </tbody>
          </table>
        </div>
      )}
      {open?.kind === "cost" && (
        <CostForm assetId={assetId} entry={open.entry} preset={open.preset} onClose={close} onSaved={saved} />
      )}
      {open?.kind === "month" && <MonthCorrection entry={open.entry} date={open.date} onClose={close} onSaved={saved} />}
      {(open?.kind === "change" || open?.kind === "stop") && (
        <ChangeOrStop entry={open.entry} mode={open.kind} today={today} onClose={close} onSaved={saved} />
      )}
    </SectionCard>
  );
}
