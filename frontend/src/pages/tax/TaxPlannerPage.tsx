import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { useApp, useInvalidateAll, useMembers } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { jsonPath, jsonRemove, jsonSet } from "@/data/jsonEdit";
import { loadPropertyParts } from "@/data/property";
import { fyLabel, fyOf, todayIso } from "@/engines/dates";
import { buildTaxPlan } from "@/engines/taxRules";
import { Button, Card, EmptyState, LabeledSelect, Loading, PageHeader, Segmented, useToast, failureText, failureToast } from "@/ui";
import { CapitalGainsTab } from "./CapitalGainsTab";
import { DeductionsTab } from "./DeductionsTab";
import { enteredFor, entryKey, taxPlanInputs } from "./taxInputs";

type Tab = "deductions" | "gains";
const TABS: ReadonlyArray<{ value: Tab; label: string }> = [
  { value: "deductions", label: "Deductions & interest" },
  { value: "gains", label: "Capital gains" },
];
const TAX_ENTRIES = { setting: "tax_entries" } as const;

/** One member's tax picture for one financial year, from the ledger and the amounts typed here. */
export function TaxPlannerPage() {
  const app = useApp();
  const portfolio = usePortfolio(null);
  const members = useMembers();
  const parts = useQuery({ queryKey: ["portfolio", "property-parts"], queryFn: loadPropertyParts });
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const today = todayIso();
  const current = fyOf(today);
  const [chosen, setChosen] = useState<number | null>(null);
  const [fy, setFy] = useState(current);
  const [tab, setTab] = useState<Tab>("deductions");
  // The page follows the view's member until one is chosen here, and again whenever the view's member changes.
  useEffect(() => setChosen(null), [app.memberId]);

  const list = members.data ?? [];
  const memberId = chosen ?? app.memberId ?? list[0]?.id ?? null;
  const member = list.find((m) => m.id === memberId) ?? list[0];
  const raw = portfolio.data?.raw;
  const setting = raw?.settings.tax_entries;
  const plan = useMemo(() => {
    if (!raw || !member) return null;
    return buildTaxPlan(taxPlanInputs(raw, member, fy, enteredFor(setting, member.id, fy), parts.data, today));
  }, [raw, member, fy, setting, parts.data, today]);

  // Each box changes only its own entry where it is stored, so quick edits of several boxes all survive.
  const save = async (key: string, amount: number | null) => {
    if (!member) return;
    const path = jsonPath(entryKey(member.id, fy), key);
    try {
      await (amount === null ? jsonRemove(TAX_ENTRIES, path) : jsonSet(TAX_ENTRIES, path, amount));
      await invalidate();
      toast("Saved");
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  const header = (
    <PageHeader
      eyebrow={`Worked out per person · ${member?.name ?? ""}`}
      title="Tax planner"
      actions={
        list.length > 0 && (
          <>
            <LabeledSelect label="Member" value={String(member?.id ?? "")} onChange={(v) => setChosen(Number(v))}>
              {list.map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
            </LabeledSelect>
            <LabeledSelect label="Financial year" value={String(fy)} onChange={(v) => setFy(Number(v))}>
              {[current + 1, current, current - 1, current - 2].map((y) => (
                <option key={y} value={y}>
                  {fyLabel(y)}
                </option>
              ))}
            </LabeledSelect>
          </>
        )
      }
    >
      {tab === "gains"
        ? "Gains on funds, shares and crypto sold in the year, lot by lot (oldest first), with the tax each head attracts."
        : "Old-regime deductions and interest income for one person and one financial year. Under the new regime these deductions don't apply."}
    </PageHeader>
  );

  if (portfolio.isError || members.isError) {
    return (
      <div>
        {header}
        <Card pad>
          <EmptyState title="Couldn't read the ledger" action={<Button onClick={() => void portfolio.refetch()}>Try again</Button>}>
            {failureText(portfolio.error ?? members.error)}
          </EmptyState>
        </Card>
      </div>
    );
  }
  if (portfolio.isLoading || members.isLoading) {
    return (
      <div>
        <PageHeader title="Tax planner" />
        <Loading />
      </div>
    );
  }
  if (!member) {
    return (
      <div>
        <PageHeader title="Tax planner" />
        <Card pad>
          <EmptyState title="Add a family member first" />
        </Card>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-5">
      {header}
      <div>
        <Segmented value={tab} onChange={setTab} options={TABS} />
      </div>
      {tab === "deductions" ? (
        plan && <DeductionsTab plan={plan} member={member} onSave={(k, a) => void save(k, a)} />
      ) : (
        <CapitalGainsTab memberId={member.id} memberName={member.name} fy={fy} />
      )}
    </div>
  );
}
