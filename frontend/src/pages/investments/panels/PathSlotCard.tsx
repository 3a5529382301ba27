/** Path B or C of the dialog: an empty box offering the places to pick, or the chosen path's card. */
import { Loader2 } from "lucide-react";
import { pct } from "@/engines/money";
import { pathLabel, type BenchmarkChoice, type PathResult } from "@/engines/whatIf";
import { BenchmarkButtons } from "./BenchmarkButtons";
import { BenchmarkSearch } from "./BenchmarkSearch";
import { PathCard } from "./PathCard";
import { RateInput } from "./RateInput";
import type { Slot } from "./useBenchmarkSlots";

export function PathSlotCard({
  title,
  color,
  slot,
  result,
  actual,
  chosen,
  depositRate,
  onChoose,
}: {
  title: string;
  color: string;
  slot: Slot;
  result: PathResult | null;
  actual: PathResult | null;
  chosen: ReadonlyArray<string | null>;
  depositRate: number;
  onChoose: (choice: BenchmarkChoice | null, key?: string | null) => void;
}) {
  const c = slot.choice;
  if (!c) {
    return (
      <div className="flex min-w-0 flex-col gap-3 rounded-lg border border-dashed border-control p-4">
        <div className="label-caps">{title}</div>
        <BenchmarkButtons chosen={chosen} depositRate={depositRate} onPress={(key, choice) => onChoose(choice, key)} />
        <BenchmarkSearch onPick={(choice) => onChoose(choice, `x:${choice.label}`)} />
      </div>
    );
  }
  const footer =
    slot.state === "loading" ? (
      <span className="inline-flex items-center gap-1.5">
        <Loader2 aria-hidden className="size-3.5 animate-spin" /> Fetching price history…
      </span>
    ) : slot.state === "error" ? (
      <span className="text-loss">{slot.err || "Couldn't load prices"}</span>
    ) : c.kind === "rate" && c.editable ? (
      <RateInput choice={c} onChange={(next) => onChoose(next, slot.key)} />
    ) : c.kind === "mf" ? (
      "Mutual fund · daily NAV"
    ) : c.kind === "symbol" ? (
      `${c.symbol} · month-end prices`
    ) : (
      `${pct(c.rate, 2)} a year`
    );
  return (
    <PathCard
      color={color}
      title={title}
      name={pathLabel(c, title)}
      result={slot.state === "ok" ? result : null}
      actual={actual}
      onRemove={() => onChoose(null)}
      removeLabel={`Remove ${c.label}`}
      footer={footer}
    />
  );
}
