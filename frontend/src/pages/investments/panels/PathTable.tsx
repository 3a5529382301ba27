/** The paths side by side: money in and out, value today, gain, XIRR and the difference from what happened. */
import { Loader2, X } from "lucide-react";
import type { ReactNode } from "react";
import { fmtNum, inrChange, MINUS, pct } from "@/engines/money";
import type { PathResult } from "@/engines/whatIf";
import { SignedValue } from "@/ui";

export interface PathRow {
  key: string;
  label: ReactNode;
  result: PathResult | null;
  loading?: boolean;
  error?: string | null;
  onRemove?: () => void;
}

const signed = (v: number) => (Math.round(v) === 0 ? fmtNum(0) : (v < 0 ? "" : "+") + fmtNum(v));
const signedPct = (v: number | null) => (v === null ? "—" : (v < 0 ? MINUS : "") + pct(Math.abs(v), 2));

export function PathTable({ actual, rows }: { actual: PathResult; rows: ReadonlyArray<PathRow> }) {
  const head = ["Path", "Money in", "Money out", "Value today", "Gain", "XIRR", "vs actual"];
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-[13px]">
        <thead>
          <tr className="border-b border-line text-left text-[12px] text-muted">
            {head.map((h, i) => (
              <th key={h} className={i === 0 ? "px-3 py-2 font-medium" : "px-3 py-2 text-right font-medium"}>
                {h}
              </th>
            ))}
            <th aria-hidden className="w-8" />
          </tr>
        </thead>
        <tbody>
          <Figures label="Actual" result={actual} actual={null} />
          {rows.map(({ key, ...r }) => (
            <Figures key={key} {...r} actual={actual} />
          ))}
        </tbody>
      </table>
    </div>
  );
}

function Figures({ label, result, actual, loading, error, onRemove }: Omit<PathRow, "key"> & { actual: PathResult | null }) {
  const remove = onRemove && (
    <td className="px-1 text-right">
      <button type="button" aria-label="Remove path" onClick={onRemove} className="rounded-sm p-1 text-muted hover:bg-soft hover:text-ink">
        <X className="size-3.5" aria-hidden />
      </button>
    </td>
  );
  if (loading || error || !result) {
    return (
      <tr className="border-b border-line last:border-0">
        <td className="px-3 py-2 text-ink">{label}</td>
        <td colSpan={6} className={error ? "px-3 py-2 text-loss" : "px-3 py-2 text-muted"}>
          {loading ? (
            <span className="inline-flex items-center gap-1.5">
              <Loader2 aria-hidden className="size-3.5 animate-spin" />
              Fetching price history…
            </span>
          ) : (
            error
          )}
        </td>
        {remove ?? <td />}
      </tr>
    );
  }
  const diff = actual ? result.gain - actual.gain : null;
  return (
    <tr className="border-b border-line last:border-0">
      <td className={actual ? "px-3 py-2 text-ink" : "px-3 py-2 font-semibold text-ink"}>{label}</td>
      <td className="num px-3 py-2 text-right">{fmtNum(result.invested)}</td>
      <td className="num px-3 py-2 text-right">{result.withdrawn > 0 ? fmtNum(result.withdrawn) : "—"}</td>
      <td className="num px-3 py-2 text-right font-medium">{fmtNum(result.value)}</td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={result.gain}>{signed(result.gain)}</SignedValue>
      </td>
      <td className="px-3 py-2 text-right">
        <SignedValue value={result.xirr}>{signedPct(result.xirr)}</SignedValue>
      </td>
      <td className="px-3 py-2 text-right">{diff === null ? <span className="text-muted">—</span> : <SignedValue value={diff}>{inrChange(diff, true)}</SignedValue>}</td>
      {remove ?? <td />}
    </tr>
  );
}
