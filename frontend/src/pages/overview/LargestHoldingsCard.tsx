/** The twelve largest holdings as boxes sized by value; the rest in one box. */
import { memo } from "react";
import { useNavigate } from "react-router";
import { ASSET_CLASSES } from "@/engines/catalog";
import { pct } from "@/engines/money";
import { Card } from "@/ui";
import { Treemap } from "@/ui/charts/Treemap";
import type { LargestFigures } from "./modelFigures";

const KIND = new Map<string, string>(ASSET_CLASSES.map((c) => [c.key, c.label]));

export const LargestHoldingsCard = memo(function LargestHoldingsCard({ figures }: { figures: LargestFigures }) {
  const navigate = useNavigate();
  const { top, total } = figures;
  if (!figures.count) return null;
  const topValue = top.reduce((s, e) => s + e.value, 0);
  return (
    <Card
      title="Largest holdings"
      sub={`Top ${top.length} of ${figures.count} make up ${pct(total > 0 ? topValue / total : 0, 0)} of your assets`}
      pad
    >
      <Treemap
        total={total}
        otherValue={figures.otherValue}
        otherCount={figures.count - top.length}
        items={top.map((e) => ({
          key: e.key,
          name: e.name,
          acct: e.acct,
          who: e.owner,
          kind: KIND.get(e.bucket) ?? "Other",
          bucket: e.bucket,
          value: e.value,
          xirr: e.xirr,
          onClick: () => navigate(e.path),
        }))}
      />
    </Card>
  );
});
