/** The "Terms" card of a deposit's page, with the correction dialog of a renewed term. */
import { useState } from "react";
import { depositTerms } from "@/engines/deposits";
import { todayIso } from "@/engines/dates";
import type { ManualRow } from "@/engines/portfolio";
import { Card } from "@/ui";
import { CorrectTermDialog } from "@/pages/fixed/CorrectTermDialog";
import { DepositTerms } from "./DepositTerms";

export function DepositTermsCard({ holding, onSaved }: { holding: ManualRow; onSaved: (message: string) => void }) {
  const [editing, setEditing] = useState<number | null>(null);
  const terms = depositTerms(holding.data, todayIso());
  const currency = holding.asset.currency || "INR";
  const sub = [terms.length > 1 ? "Each renewal starts a new term" : "", currency !== "INR" ? `Amounts in ${currency}` : ""].filter(Boolean).join(" · ");
  return (
    <Card title="Terms" sub={sub || undefined}>
      <DepositTerms terms={terms} onEditTerm={holding.asset.type === "fd" ? setEditing : undefined} />
      {editing !== null && (
        <CorrectTermDialog
          holding={holding}
          index={editing}
          onClose={() => setEditing(null)}
          onSaved={(message) => {
            setEditing(null);
            onSaved(message);
          }}
        />
      )}
    </Card>
  );
}
