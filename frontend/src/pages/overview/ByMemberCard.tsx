/** Net worth per person; a row picks that member's view. */
import { memo } from "react";
import { useApp } from "@/state/AppContext";
import { inrShort, pct } from "@/engines/money";
import type { MemberFigure } from "./modelFigures";
import { Avatar, Card } from "@/ui";
import { BarList } from "@/ui/charts/BarList";

export const ByMemberCard = memo(function ByMemberCard({ byMember }: { byMember: readonly MemberFigure[] }) {
  const { setMemberId } = useApp();
  return (
    <Card title="By member" sub="Net worth per person">
      <BarList
        items={byMember.map((m) => ({
          key: String(m.member.id),
          label: (
            <span className="inline-flex items-center gap-2">
              <Avatar name={m.member.name} color={m.member.color} size={18} />
              <span className="max-w-40 truncate" title={m.member.name}>
                {m.member.name}
              </span>
            </span>
          ),
          sub: `${pct(m.pct, 0)} of family`,
          value: Math.max(0, m.net),
          right: inrShort(m.net),
          onClick: () => setMemberId(m.member.id),
        }))}
      />
    </Card>
  );
});
