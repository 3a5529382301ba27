/** Loans taken for a property, and the dialog that ties an existing loan or rent row to it. */
import { useQuery } from "@tanstack/react-query";
import { Unlink } from "lucide-react";
import { useState } from "react";
import { derivedOf } from "@/state/portfolioQueries";
import { linkProperty, type LinkTable } from "@/data/property";
import { listLinkOptions, type LinkKind } from "@/data/propertyLinks";
import { fmtDate } from "@/engines/dates";
import { loanKind } from "@/engines/loans/kinds";
import { isPaymentRow, loanPlan, loanSchedule, num } from "@/engines/loans/schedule";
import { inr } from "@/engines/money";
import { linkedLoanOutstanding, loanStart, type LinkedLoan } from "@/engines/property";
import type { PropertySummary } from "@/engines/propertyReturns";
import { Button, Field, FormDialog, Loading, SectionCard, Select, useToast, useSaving, failureText, failureToast } from "@/ui";

function interestPaid(loan: LinkedLoan, today: string): number {
  const start = loanStart(loan.data);
  return loanSchedule(loan.data)
    .filter((r) => isPaymentRow(r) && r.date >= start && r.date <= today)
    .reduce((s, r) => s + r.interest, 0);
}

/** A linked loan's row figures, each a walk of its schedule: kept with the loan's row as read. */
const loanFigures = (loan: LinkedLoan, today: string) =>
  derivedOf(loan, `propertyLoanRow:${today}`, () => ({
    hasSchedule: loanPlan(loan.data) !== null,
    interest: interestPaid(loan, today),
    owed: linkedLoanOutstanding(loan.data, today, today),
  }));

export function PropertyLoans({
  propertyId,
  loans,
  summary,
  today,
  onAdd,
  onDone,
}: {
  propertyId: number;
  loans: ReadonlyArray<LinkedLoan>;
  summary: PropertySummary;
  today: string;
  onAdd: () => void;
  onDone: (message: string) => void;
}) {
  const toast = useToast();
  const [linking, setLinking] = useState(false);

  const unlink = async (loan: LinkedLoan) => {
    try {
      await linkProperty("assets", loan.id, null);
      onDone("Loan unlinked");
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <SectionCard
      title="Loans"
      sub="Loans taken for this property. Their interest is part of what it costs you, and of its tax."
      stats={
        loans.length
          ? [
              { label: "still owed", value: inr(summary.loanOutstanding) },
              { label: "your equity", value: inr(summary.equity) },
              { label: "interest paid", value: inr(summary.interestPaid) },
            ]
          : []
      }
      action={
        <div className="flex gap-2">
          <Button size="sm" variant="outline" onClick={() => setLinking(true)}>
            Link a loan
          </Button>
          <Button size="sm" variant="outline" onClick={onAdd}>
            Add loan
          </Button>
        </div>
      }
    >
      {loans.length === 0 ? (
        <p className="px-5 py-4 text-muted">
          No loan linked. Bought or built on a loan? Link it here (a plot loan and a construction loan can both be linked).
        </p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]">
            <thead className="text-muted">
              <tr>
                <th className="px-5 py-2 text-left font-medium">Loan</th>
                <th className="px-3 py-2 text-right font-medium">Borrowed</th>
                <th className="px-3 py-2 text-right font-medium">Interest paid</th>
                <th className="px-3 py-2 text-right font-medium">Owed today</th>
                <th className="px-3 py-2" />
              </tr>
            </thead>
            <tbody>
              {loans.map((loan) => {
                const { hasSchedule, interest, owed } = loanFigures(loan, today);
                const rate = num(loan.data.rate);
                return (
                  <tr key={loan.id} className="border-t border-line">
                    <td className="px-5 py-2">
                      <div className="max-w-[24rem] truncate text-ink" title={loan.name}>
                        {loan.name}
                      </div>
                      <div className="text-muted">
                        {[loanKind(loan.data).label, `${rate.toFixed(2)}%`, hasSchedule ? `from ${fmtDate(loanStart(loan.data))}` : null]
                          .filter(Boolean)
                          .join(" · ")}
                      </div>
                    </td>
                    <td className="num px-3 py-2 text-right">{inr(num(loan.data.principal))}</td>
                    <td className="num px-3 py-2 text-right">{inr(interest)}</td>
                    <td className="num px-3 py-2 text-right">{inr(owed)}</td>
                    <td className="px-3 py-2 text-right">
                      <Button size="sm" variant="ghost" title="Unlink from this property" aria-label="Unlink from this property" onClick={() => unlink(loan)}>
                        <Unlink className="size-3.5" aria-hidden />
                      </Button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {linking && (
        <LinkDialog
          kind="loan"
          propertyId={propertyId}
          onClose={() => setLinking(false)}
          onLinked={(m) => {
            setLinking(false);
            onDone(m);
          }}
        />
      )}
    </SectionCard>
  );
}

const LINK_TEXT: Readonly<Record<LinkKind, { title: string; label: string; table: LinkTable; done: string; none: string }>> = {
  loan: { title: "Link a loan", label: "Loan", table: "assets", done: "Loan linked", none: "No unlinked loans. Add one instead." },
  rent: {
    title: "Link rent",
    label: "Rent income",
    table: "income",
    done: "Rent linked",
    none: "No unlinked rent in Cash flow. Add it instead.",
  },
};

export function LinkDialog({
  kind,
  propertyId,
  onClose,
  onLinked,
}: {
  kind: LinkKind;
  propertyId: number;
  onClose: () => void;
  onLinked: (message: string) => void;
}) {
  const text = LINK_TEXT[kind];
  const options = useQuery({ queryKey: ["link-options", kind], queryFn: () => listLinkOptions(kind) });
  const [chosen, setChosen] = useState("");
  const { busy, error, setError, run } = useSaving();

  const link = async () => {
    await run(async () => {
      await linkProperty(text.table, Number(chosen), propertyId);
      onLinked(text.done);
    });
  };

  const rows = options.data ?? [];
  return (
    <FormDialog title={text.title} busy={busy} error={null} saveLabel="Link" saveDisabled={!chosen} onSave={link} onClose={onClose}>
      {options.isPending ? (
        <Loading />
      ) : options.isError ? (
        <p role="alert" className="text-[13px] text-loss">
          {failureText(options.error)}
        </p>
      ) : rows.length === 0 ? (
        <p className="text-muted">{text.none}</p>
      ) : (
        <Field label={text.label} error={error}>
          <Select value={chosen} onChange={(e) => setChosen(e.target.value)}>
            <option value="">Choose…</option>
            {rows.map((r) => (
              <option key={r.id} value={r.id}>
                {r.name}
              </option>
            ))}
          </Select>
        </Field>
      )}
    </FormDialog>
  );
}
