/** The loan's name, kind and rate, with what can be done to it. */
import { Link } from "react-router";
import type { LoanSummary } from "@/engines/loans/cost";
import type { LoanData } from "@/engines/loans/schedule";
import type { ManualRow } from "@/engines/portfolio";
import { Button, PageHeader } from "@/ui";
import type { Dialog } from "./LoanPageDialogs";

export function LoanHeader({
  eyebrow,
  asset,
  data,
  closed,
  summary,
  remove,
  reopen,
  setDialog,
}: {
  eyebrow: string;
  asset: ManualRow["asset"];
  data: LoanData;
  closed: boolean;
  summary: LoanSummary | null;
  remove: () => unknown;
  reopen: () => Promise<void>;
  setDialog: (next: Dialog) => void;
}) {
  return (
    <>
      <div>
        <Link to="/loans" className="text-[13px] text-muted hover:text-ink">
          ← Loans
        </Link>
      </div>
      <PageHeader
        eyebrow={eyebrow}
        title={asset.name}
        actions={
          <>
            <Button variant="danger" onClick={remove}>
              Delete
            </Button>
            {closed ? (
              <Button variant="outline" onClick={reopen}>
                Reopen
              </Button>
            ) : (
              <>
                <Button variant="outline" onClick={() => setDialog({ kind: "close" })}>
                  Mark repaid
                </Button>
                <Button variant="outline" onClick={() => setDialog({ kind: "edit" })}>
                  Edit
                </Button>
                {summary && (
                  <Button variant="primary" onClick={() => setDialog({ kind: "prepayment", entry: null })}>
                    Record prepayment
                  </Button>
                )}
              </>
            )}
          </>
        }
      >
        {typeof data.account_no === "string" && data.account_no ? `Loan account ${data.account_no}` : null}
      </PageHeader>
    </>
  );
}
