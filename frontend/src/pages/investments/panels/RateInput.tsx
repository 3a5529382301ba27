/** The rate of an editable path, typed as a percentage; an unreasonable figure is ignored. */
import { useEffect, useState } from "react";
import { parseAmount } from "@/engines/money";
import { typedRate, type BenchmarkChoice } from "@/engines/whatIf";

type RateChoice = Extract<BenchmarkChoice, { kind: "rate" }>;

const shown = (rate: number) => String(Math.round(rate * 100 * 100) / 100);

export function RateInput({ choice, onChange }: { choice: RateChoice; onChange: (choice: RateChoice) => void }) {
  const [text, setText] = useState(shown(choice.rate));
  useEffect(() => setText(shown(choice.rate)), [choice.rate]);
  return (
    <span className="inline-flex items-center gap-1 text-[13px] text-muted">
      at
      <input
        aria-label={`${choice.label} rate`}
        className="num h-7 w-16 rounded-md border border-control/60 bg-elevated px-1.5 text-right text-[13px] text-ink"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => {
          const rate = typedRate(parseAmount(text));
          if (rate === null) setText(shown(choice.rate));
          else if (rate !== choice.rate) onChange({ ...choice, rate });
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
        }}
      />
      %
    </span>
  );
}
