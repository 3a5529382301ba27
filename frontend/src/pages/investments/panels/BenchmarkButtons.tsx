/** The built-in places money could have gone, one button each, pressed while chosen. */
import { BENCHMARKS, type BenchmarkChoice } from "@/engines/whatIf";
import { cx } from "@/ui";
import { useLiquidFund } from "./panelQueries";

export function BenchmarkButtons({
  chosen,
  depositRate,
  onPress,
}: {
  chosen: ReadonlyArray<string | null>;
  depositRate: number;
  onPress: (key: string, choice: BenchmarkChoice) => void;
}) {
  const liquid = useLiquidFund();
  return (
    <div className="flex flex-wrap gap-1.5">
      {BENCHMARKS.map((b) => {
        const on = chosen.includes(b.key);
        return (
          <button
            key={b.key}
            type="button"
            aria-pressed={on}
            onClick={() => onPress(b.key, b.choice(depositRate, liquid.data ?? null))}
            className={cx(
              "rounded-full border px-3 py-1 text-[13px] font-medium transition-colors",
              on ? "border-primary bg-primary text-on-primary" : "border-border bg-surface text-ink-2 hover:border-primary hover:text-primary",
            )}
          >
            {b.button}
          </button>
        );
      })}
    </div>
  );
}
