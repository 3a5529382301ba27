/** What the Overview shows before anything is recorded: for the family, or for one member. */
import { FileUp, Landmark, UserRound, Wallet } from "lucide-react";
import { useNavigate } from "react-router";
import { useApp } from "@/state/AppContext";
import { Button, EmptyState } from "@/ui";

export function EmptyLedger({ memberName }: { memberName: string | null }) {
  const navigate = useNavigate();
  const { setMemberId } = useApp();
  return (
    <section className="rounded-lg border border-border bg-surface" data-testid="empty-ledger">
      {memberName !== null ? (
        <EmptyState
          icon={<UserRound className="size-8" />}
          title={`Nothing recorded for ${memberName}`}
          action={<Button onClick={() => setMemberId(null)}>Show the whole family</Button>}
        >
          You're looking at one member's view. Their holdings appear here once something is in their name.
        </EmptyState>
      ) : (
        <EmptyState
          icon={<Wallet className="size-8" />}
          title="Your ledger is empty"
          action={
            <div className="flex flex-wrap justify-center gap-2">
              <Button variant="primary" onClick={() => navigate("/import")}>
                <FileUp aria-hidden className="size-4" />
                Import a CAS statement
              </Button>
              <Button onClick={() => navigate("/fixed")}>
                <Landmark aria-hidden className="size-4" />
                Add an FD or PPF
              </Button>
            </div>
          }
        >
          The fastest start is your mutual fund CAS from CAMS or KFintech: every folio and transaction comes in at once. Then add deposits,
          property, gold, insurance and loans.
        </EmptyState>
      )}
    </section>
  );
}
