/** Each asset class's average yearly return since the first money went in. */
import { memo, useMemo } from "react";
import { useNavigate } from "react-router";
import { derivedOf } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import type { Track } from "@/engines/growth";
import { inrShort, pct } from "@/engines/money";
import { Card } from "@/ui";
import { BarList } from "@/ui/charts/BarList";
import { classPage } from "@/pages/shared/paths";
import { returnsByClass } from "./classCards";

export const ReturnsByClassCard = memo(function ReturnsByClassCard({ tracks, excluded }: { tracks: readonly Track[]; excluded: readonly string[] }) {
  const navigate = useNavigate();
  const rows = useMemo(() => {
    const today = todayIso();
    return derivedOf(tracks, `returnsByClass:${excluded.join(",")}:${today}`, () => returnsByClass(tracks, excluded, today));
  }, [tracks, excluded]);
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
