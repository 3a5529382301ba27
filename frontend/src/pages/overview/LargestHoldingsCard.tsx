/** The twelve largest holdings as boxes sized by value; the rest in one box. */
import { memo } from "react";
import { useNavigate } from "react-router";
import { ASSET_CLASSES } from "@/engines/catalog";
import { pct } from "@/engines/money";
import { Card } from "@/ui";
import { Treemap } from "@/ui/charts/Treemap";
import { TOP_HOLDINGS, type HoldingEntry } from "./classCards";

const KIND = new Map<string, string>(ASSET_CLASSES.map((c) => [c.key, c.label]));

export const LargestHoldingsCard = memo(function LargestHoldingsCard({ entries }: { entries: readonly HoldingEntry[] }) {
  const navigate = useNavigate();
  if (!entries.length) return null;
  const top = entries.slice(0, TOP_HOLDINGS);
  const rest = entries.slice(TOP_HOLDINGS);
  const total = entries.reduce((s, e) => s + e.value, 0);
  const topValue = top.reduce((s, e) => s + e.value, 0);
  return (
    <Card
      title="Largest holdings"
      sub={`Top ${top.length} of ${entries.length} make up ${pct(total > 0 ? topValue / total : 0, 0)} of your assets`}
      pad
    >
      <Treemap
        total={total}
        otherValue={rest.reduce((s, e) => s + e.value, 0)}
        otherCount={rest.length}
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
