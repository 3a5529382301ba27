/** A loan without enough to work out its schedule: what is recorded, and the way to add the rest. */
import { visibleFields } from "@/engines/catalog";
import type { LoanData } from "@/engines/loans/schedule";
import { fieldText } from "@/pages/assets/fieldText";
import { Button, NoticeStrip, SectionCard } from "@/ui";
import type { Dialog } from "./LoanPageDialogs";

export function LoanNeedsDetails({
  data,
  setDialog,
}: {
  data: LoanData;
  setDialog: (next: Dialog) => void;
}) {
  const fields = visibleFields("loan", data).filter(
    (f) => f.key !== "account_no" && f.key !== "property_id" && data[f.key] !== undefined && data[f.key] !== null && data[f.key] !== "",
  );
  return (
    <SectionCard title="Details">
      <div className="px-5 py-4">
        <NoticeStrip
          action={
            <Button size="sm" variant="primary" onClick={() => setDialog({ kind: "edit" })}>
              Edit
            </Button>
          }
        >
          Add the loan amount, the first EMI date and the tenure to see its schedule and cost
        </NoticeStrip>
      </div>
      {fields.length > 0 && (
        <dl className="grid grid-cols-2 gap-x-6 gap-y-3 px-5 pb-4 sm:grid-cols-3">
          {fields.map((f) => (
            <div key={f.key}>
              <dt className="text-[12px] text-muted">{f.label}</dt>
              <dd className="text-[14px] text-ink">{fieldText(f, data[f.key])}</dd>
            </div>
          ))}
        </dl>
      )}
    </SectionCard>
  );
}
