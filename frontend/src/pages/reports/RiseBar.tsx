import { inrShort } from "@/engines/money";

/** Saved and earned of one row against the table's largest rise, with falls drawn left of a divider. */
export function RiseBar({ saved, growth, max, dip }: { saved: number; growth: number; max: number; dip: number }) {
  const left = dip > 0 ? Math.min(40, (120 * dip) / (max + dip)) : 0;
  const pos = (120 - left) / Math.max(1, max);
  const neg = dip > 0 ? left / dip : 0;
  const savedW = Math.max(0, saved) * pos;
  const earnedW = Math.max(0, growth) * pos;
  const lostSaved = Math.max(0, -saved) * neg;
  const lostGrowth = Math.max(0, -growth) * neg;
  return (
    <svg viewBox="0 0 120 12" width={120} height={12} role="img" aria-label={`Saved ${inrShort(saved)}, earned ${inrShort(growth)}`}>
      {savedW > 0 && <rect x={left} y={2} width={savedW} height={8} fill="var(--s5)" />}
      {earnedW > 0 && <rect x={left + savedW} y={2} width={earnedW} height={8} fill="var(--primary)" />}
      {lostSaved > 0 && (
        <rect x={left - lostSaved + 0.5} y={2.5} width={Math.max(0, lostSaved - 1)} height={7} fill="none" stroke="var(--contrib)" strokeDasharray="2 1.5" strokeWidth={1} />
      )}
      {lostGrowth > 0 && <rect x={left - lostSaved - lostGrowth} y={2} width={lostGrowth} height={8} fill="var(--loss)" />}
      {dip > 0 && <line x1={left} x2={left} y1={0} y2={12} stroke="var(--rule)" strokeWidth={0.75} />}
    </svg>
  );
}
