import { inr } from "@/engines/money";
import type { TaxSection } from "@/engines/taxRules";
import { Card } from "@/ui";
import { DeductionRow } from "./DeductionRow";
import { count } from "@/engines/plural";

/** One deduction section against its limit, with a line per item. */
export function DeductionSectionCard({
  section,
  title,
  onSave,
  scope = "",
}: {
  section: TaxSection;
  title: string;
  onSave: (key: string, amount: number | null) => void;
  /** The member and year shown; a new scope starts every box afresh. */
  scope?: string;
}) {
  const shown = Math.min(section.used, section.limit);
  const room = section.limit - section.used;
  const missing = section.items.filter((i) => i.source === "missing").length;
  const filled = section.limit > 0 ? Math.min(100, (shown / section.limit) * 100) : 0;
  return (
    <Card
      title={
        <>
          {title} <span className="font-normal text-muted">· {section.title}</span>
        </>
      }
      right={<span className="text-[13px] text-muted">limit {inr(section.limit)}</span>}
    >
      <div className="px-5 pt-4">
        <div className="flex flex-wrap items-baseline gap-3">
          <span className="num text-2xl font-semibold">{inr(shown)}</span>
          <span className="text-[13px] text-muted">
            {room > 0 ? `${inr(room)} room left` : room === 0 ? "Fully used" : `Full · ${inr(-room)} above the limit saves no more tax`}
          </span>
        </div>
        <div role="img" aria-label={`${Math.round(filled)}% of the limit used`} className="mt-2 h-2 overflow-hidden rounded-full bg-sunken">
          <div className="h-full bg-primary" style={{ width: `${filled}%` }} />
        </div>
        {missing > 0 && (
          <p className="mt-2 text-[13px] text-warning">
            {count(missing, "item needs", "items need")} an amount from your statements.
          </p>
        )}
      </div>
      <div className="px-5 pb-3">
        <table className="w-full text-[13px]">
          <tbody className="divide-y divide-line">
            {section.items.length === 0 ? (
              <tr>
                <td className="py-3 text-muted">Nothing recorded that counts here.</td>
              </tr>
            ) : (
              section.items.map((item) => <DeductionRow key={`${scope}|${item.key}`} item={item} onSave={onSave} />)
            )}
          </tbody>
        </table>
      </div>
    </Card>
  );
}
