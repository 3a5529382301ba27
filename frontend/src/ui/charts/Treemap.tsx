/** The largest holdings as boxes sized by value, the rest in one box on the right. */
import { inrShort, pct } from "@/engines/money";
import { CATEGORY_COLORS } from "../colors";
import { squarify, TREEMAP_ASPECT } from "./scales";
import { count } from "@/engines/plural";

export interface TreemapItem {
  key: string;
  name: string;
  acct?: string | null;
  who: string;
  kind: string;
  bucket: string;
  value: number;
  xirr: number | null;
  onClick?: () => void;
}

const colorOf = (bucket: string) => CATEGORY_COLORS[bucket] ?? CATEGORY_COLORS.other;

export function Treemap({
  items,
  otherValue = 0,
  otherCount = 0,
  total,
  height = 300,
}: {
  items: ReadonlyArray<TreemapItem>;
  otherValue?: number;
  otherCount?: number;
  /** What the shares are of (all assets). */
  total: number;
  height?: number;
}) {
  const sum = items.reduce((s, i) => s + Math.max(0, i.value), 0);
  const r = otherValue > 0 ? otherValue / (sum + otherValue) : 0;
  const tiles = squarify(items, TREEMAP_ASPECT * (1 - r));
  const share = (v: number) => pct(total > 0 ? v / total : 0, 0);
  const restWide = r * 100 > 16;

  return (
    <div>
      <div className="relative w-full overflow-hidden rounded-md" style={{ height }}>
        {tiles.map(({ item, x, y, w, h }) => {
          const x1 = x * (1 - r);
          const w1 = w * (1 - r);
          const text = w1 > 9 && h > 12;
          const figures = w1 > 16 || h > 26;
          const detail = w1 > 16 && h > 26;
          const title = `${item.name}${item.acct ? ` ${item.acct}` : ""} · ${item.who} · ${item.kind} · ${inrShort(item.value)} (${share(item.value)})${
            item.xirr !== null ? ` · XIRR ${pct(item.xirr)}` : ""
          }`;
          return (
            <button
              key={item.key}
              type="button"
              title={title}
              aria-label={title}
              onClick={item.onClick}
              className="absolute flex flex-col items-stretch justify-start overflow-hidden border-2 border-surface text-left hover:brightness-95"
              style={{ left: `${x1}%`, top: `${y}%`, width: `${w1}%`, height: `${h}%` }}
            >
              <span aria-hidden className="absolute inset-0" style={{ background: colorOf(item.bucket), opacity: 0.16 }} />
              <span aria-hidden className="absolute inset-y-0 left-0 w-[3px]" style={{ background: colorOf(item.bucket) }} />
              {text && (
                <span className="relative block px-2.5 py-1.5 leading-tight">
                  <span className="block truncate text-[12.5px] font-semibold text-ink">
                    {item.name}
                    {item.acct && <span className="ml-1 font-mono text-[11px] font-normal text-muted">{item.acct}</span>}
                  </span>
                  {figures && (
                    <span className="num mt-0.5 block truncate text-[12px] text-ink-2">
                      {inrShort(item.value)} · {share(item.value)}
                    </span>
                  )}
                  {/* The return is the figure here: the owner and kind give way to it, never the other way. */}
                  {detail && (
                    <span className="mt-0.5 flex text-[11.5px] text-muted">
                      <span className="min-w-0 truncate">
                        {item.who} · {item.kind}
                      </span>
                      {item.xirr !== null && <span className="shrink-0 whitespace-pre">{` · ${pct(item.xirr)} a year`}</span>}
                    </span>
                  )}
                </span>
              )}
            </button>
          );
        })}
        {r > 0 && (
          <div
            title={`${count(otherCount, "more holding", "more holdings")}, ${inrShort(otherValue)}`}
            className="absolute inset-y-0 right-0 flex flex-col justify-center border-2 border-surface bg-sunken px-2 text-center text-[12px] text-muted"
            style={{ left: `${(1 - r) * 100}%` }}
          >
            <span className="font-semibold text-ink-2">{restWide ? `Other ${count(otherCount, "holding")}` : `+${otherCount}`}</span>
            {restWide && <span className="num">{share(otherValue)} of assets</span>}
          </div>
        )}
      </div>
      <p className="mt-2 text-[12px] text-faint">Box size = share of assets</p>
    </div>
  );
}
