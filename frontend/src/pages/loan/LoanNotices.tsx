/** Notices when the recorded loan looks out of step: the repo rate moved, the balance differs, the EMI had to rise. */
import { fmtMonth } from "@/engines/dates";
import { benchmarkMove, type LoanSummary } from "@/engines/loans/cost";
import { inr } from "@/engines/money";
import { Button, NoticeStrip } from "@/ui";
import { outstandingGap, repoMoved } from "./loanText";
import type { Dialog } from "./LoanPageDialogs";

export function LoanNotices({
  closed,
  move,
  gap,
  summary,
  benchmark,
  setDialog,
}: {
  closed: boolean;
  move: ReturnType<typeof benchmarkMove>;
  gap: ReturnType<typeof outstandingGap>;
  summary: LoanSummary;
  benchmark: string;
  setDialog: (next: Dialog) => void;
}) {
  return (
    <>
      {!closed && repoMoved(move) && move && (
        <NoticeStrip
          action={
            <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "rate", entry: null })}>
              Rate changed
            </Button>
          }
        >
          RBI's repo rate is {move.now}% now, {Math.abs(move.change).toFixed(2)} points {move.change < 0 ? "lower" : "higher"} than when this
          loan's rate was last set ({fmtMonth(move.setOn)}).
          {benchmark === "repo"
            ? " A repo-linked rate resets at least once in three months: record the new rate if the bank has changed it."
            : " MCLR and other benchmarks follow more slowly."}
        </NoticeStrip>
      )}
      {gap && (
        <NoticeStrip
          action={
            <Button
              size="sm"
              variant="outline"
              onClick={() => setDialog({ kind: gap.missing === "prepayment" ? "prepayment" : "rate", entry: null })}
            >
              {gap.missing === "prepayment" ? "Record prepayment" : "Rate changed"}
            </Button>
          }
        >
          You entered {inr(gap.typed)} as owed today; the schedule works out to {inr(gap.computed)}.{" "}
          {gap.missing === "prepayment" ? "A prepayment may be missing." : "A rate rise may be missing."}
        </NoticeStrip>
      )}
      {!closed && summary.raised && (
        <NoticeStrip>
          At one of the rates recorded, the EMI no longer covered the interest, so the schedule raises it to finish on time. Check the EMI the bank
          actually set and record it with the rate change.
        </NoticeStrip>
      )}
    </>
  );
}
