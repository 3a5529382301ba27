/** The allocation over the asset classes, one dot per per cent; a class opens its list. */
import { memo } from "react";
import { useNavigate } from "react-router";
import type { PortfolioModel } from "@/engines/portfolio";
import { Card } from "@/ui";
import { DotAllocation } from "@/ui/charts/DotAllocation";
import { classPage } from "@/pages/shared/paths";
import { count } from "@/engines/plural";

export const WhereItSitsCard = memo(function WhereItSitsCard({ allocation }: { allocation: PortfolioModel["allocation"] }) {
  const navigate = useNavigate();
  const shown = allocation.filter((a) => a.value > 0);
  if (!shown.length) return null;
  return (
    <Card title="Where it sits" sub={count(shown.length, "asset class", "asset classes")} pad>
      <DotAllocation items={shown} onPick={(key) => navigate(classPage(key))} />
    </Card>
  );
});
