/** Where the money sits, one dot per per cent, with the largest classes listed beside. */
import { inrShort, pct } from "@/engines/money";
import { CATEGORY_COLORS } from "../colors";
import { dotAllocation } from "./scales";

export interface AllocationItem {
  key: string;
  label: string;
  value: number;
  /** Share of the total, a fraction. */
  pct: number;
}

const colorOf = (key: string) => CATEGORY_COLORS[key] ?? CATEGORY_COLORS.other;
const LISTED = 4;

export function DotAllocation({ items, onPick }: { items: ReadonlyArray<AllocationItem>; onPick?: (key: string) => void }) {
  const shown = items.filter((i) => i.value > 0).sort((a, b) => b.value - a.value);
  if (!shown.length) return null;
  const total = shown.reduce((s, i) => s + i.value, 0);
  const dots = dotAllocation(shown).flatMap((d) => Array.from({ length: d.dots }, () => d.key));
  const listed = shown.slice(0, LISTED);
  const rest = shown.slice(LISTED);
  const restValue = rest.reduce((s, i) => s + i.value, 0);

  return (
    <div className="flex flex-wrap items-start gap-x-6 gap-y-4">
      <figure className="m-0 shrink-0">
        <div
          role="img"
          aria-label={`Allocation, one dot per 1% of assets: ${shown.map((i) => `${i.label} ${pct(i.pct, 0)}`).join(", ")}`}
          className="grid grid-cols-[repeat(10,11px)] gap-[3px]"
        >
          {dots.map((key, n) => (
            <span key={n} className="size-[11px] rounded-full" style={{ background: colorOf(key) }} />
          ))}
        </div>
        <figcaption className="mt-2 text-[12px] text-muted">1 dot = 1% · {inrShort(total / 100)}</figcaption>
      </figure>
      <ul className="max-w-[420px] min-w-[180px] flex-1 space-y-0.5">
        {listed.map((i) => (
          <li key={i.key}>
            <button
              type="button"
              onClick={() => onPick?.(i.key)}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-[13px] hover:bg-sunken"
            >
              <span aria-hidden className="size-2.5 shrink-0 rounded-full" style={{ background: colorOf(i.key) }} />
              <span className="min-w-0 flex-1 truncate text-ink-2">{i.label}</span>
              <span className="num text-ink">{inrShort(i.value)}</span>
              <span className="num w-10 text-right font-semibold text-ink">{pct(i.pct, 0)}</span>
            </button>
          </li>
        ))}
        {rest.length > 0 && (
          <li
            className="flex items-center gap-2 px-2 py-1.5 text-[13px]"
            title={rest.map((i) => `${i.label} ${inrShort(i.value)}`).join("\n")}
          >
            <span aria-hidden className="size-2.5 shrink-0 rounded-full" style={{ background: colorOf(rest[0].key) }} />
            <span className="min-w-0 flex-1 truncate text-muted">+{rest.length} more</span>
            <span className="num text-ink">{inrShort(restValue)}</span>
            <span className="num w-10 text-right font-semibold text-ink">{pct(restValue / total, 0)}</span>
          </li>
        )}
      </ul>
    </div>
  );
}
