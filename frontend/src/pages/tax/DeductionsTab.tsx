import type { TaxPlan } from "@/engines/taxRules";
import { Avatar } from "@/ui";
import { DeductionSectionCard } from "./DeductionSectionCard";
import { HousePropertyCard } from "./HousePropertyCard";
import { InterestCard } from "./InterestCard";

/** Old-regime deductions, house property and interest income of one member and year. */
export function DeductionsTab({
  plan,
  member,
  onSave,
}: {
  plan: TaxPlan;
  member: { id: number; name: string; color?: string | null; residency?: string | null };
  onSave: (key: string, amount: number | null) => void;
}) {
  const scope = `${member.id}:${plan.fy}`;
  return (
    <div className="flex flex-col gap-5">
      {/* The line wraps: it carries a whole sentence about the Act, which a cut would hide. */}
      <p className="flex items-start gap-2 rounded-md bg-soft px-4 py-2.5 text-[13px] text-ink-2">
        <Avatar name={member.name} color={member.color} size={20} />
        <span className="min-w-0 [overflow-wrap:anywhere]">
          <b className="text-ink">{member.name}</b>
          {plan.senior && " · senior citizen"}
          {member.residency === "nri" && " · NRI"}
          {" · "}
          {plan.fyLabel} falls under the <b className="text-ink">{plan.labels.act}</b>.
          {plan.newAct && " From April 2026 the sections are renumbered; the old numbers are shown in brackets. Limits are unchanged."}
        </span>
      </p>
      {plan.sections.map((s) => (
        <DeductionSectionCard key={s.key} section={s} title={plan.labels[s.key]} onSave={onSave} scope={scope} />
      ))}
      {plan.house.length > 0 && <HousePropertyCard house={plan.house} />}
      <InterestCard plan={plan} />
    </div>
  );
}
