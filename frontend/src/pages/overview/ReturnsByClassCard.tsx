/** Each asset class's average yearly return since the first money went in. */
import { memo } from "react";
import { useNavigate } from "react-router";
import { inrShort, pct } from "@/engines/money";
import { Card } from "@/ui";
import { BarList } from "@/ui/charts/BarList";
import { classPage } from "@/pages/shared/paths";
import type { ClassReturn } from "./classCards";

export const ReturnsByClassCard = memo(function ReturnsByClassCard({ rows }: { rows: readonly ClassReturn[] }) {
  const navigate = useNavigate();
  return (
    <Card title="Returns by asset class" sub="Average yearly return (XIRR) since you first invested">
      {rows.length === 0 ? (
        <p className="px-5 py-4 text-[13px] text-muted">Returns appear once you have some history.</p>
      ) : (
        <BarList
          signed
          format={(v) => pct(v)}
          items={rows.map((r) => ({
            key: r.key,
            label: r.label,
            sub: `${inrShort(r.value)} today`,
            value: r.xirr,
            onClick: () => navigate(classPage(r.key)),
          }))}
        />
      )}
    </Card>
  );
});
