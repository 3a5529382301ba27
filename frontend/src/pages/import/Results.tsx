/** What an import did: holdings, an NPS account, or deposits. */
import { Link } from "react-router";
import type { ImportStats } from "@/data/importsCas";
import { fmtDate } from "@/engines/dates";
import { assetPath } from "@/engines/catalog";
import { inr } from "@/engines/money";
import { Button, Card } from "@/ui";
import { SipPanel } from "./SipPanel";
import { count } from "@/engines/plural";

function Done({ title, children, to, toLabel, onAnother }: { title: string; children: React.ReactNode; to: string; toLabel: string; onAnother: () => void }) {
  return (
    <Card pad>
      <h2 className="text-lg font-semibold text-ink">{title}</h2>
      <div className="mt-2 space-y-1 text-ink-2">{children}</div>
      <div className="mt-5 flex gap-3">
        <Link to={to} className="inline-flex h-9 items-center rounded-md bg-primary px-3.5 text-sm font-medium text-on-primary hover:bg-primary-hover">
          {toLabel}
        </Link>
        <Button onClick={onAnother}>Import another</Button>
      </div>
    </Card>
  );
}

export function CasResult({ stats, onAnother }: { stats: ImportStats; onAnother: () => void }) {
  return (
    <div className="space-y-4">
      <Done title={`Imported ${count(stats.schemes, "holding")}`} to="/investments" toLabel="See investments" onAnother={onAnother}>
        <p>
          {stats.inserted} new transactions{stats.skipped > 0 ? `, ${stats.skipped} already in your ledger` : ""}
        </p>
        {stats.unpriced.length > 0 && (
          <p className="text-muted">Couldn't find a live price for: {stats.unpriced.join(", ")}. They use the statement value until you set a price.</p>
        )}
      </Done>
      <SipPanel stats={stats} />
    </div>
  );
}

export function NpsResult({
  result,
  value,
  asOf,
  onAnother,
}: {
  result: { assetId: number; created: boolean; added: number; newer: boolean };
  value: number;
  asOf: string;
  onAnother: () => void;
}) {
  const lead = result.newer ? `Balance ${inr(value)} as of ${fmtDate(asOf)}` : "Older statement: its history was added, the balance on record is newer";
  const added = result.added ? ` · ${count(result.added, "new contribution")}` : "";
  return (
    <Done
      title={result.created ? "NPS account added" : "NPS account updated"}
      to={assetPath("nps", result.assetId)}
      toLabel="See NPS account"
      onAnother={onAnother}
    >
      <p>
        {lead}
        {added}
      </p>
      <p className="text-muted">
        Import each financial year's statement to fill in the history: every statement adds a real value to the wealth chart, and the year's contributions to the Tax page.
      </p>
    </Done>
  );
}

export function DepositResult({ counts, onAnother }: { counts: { created: number; updated: number; renewed: number }; onAnother: () => void }) {
  const parts = [
    counts.created ? `${counts.created} added` : "",
    counts.renewed ? `${counts.renewed} renewed` : "",
    counts.updated ? `${counts.updated} updated` : "",
  ].filter(Boolean);
  return (
    <Done title="Fixed deposits imported" to="/fixed" toLabel="See fixed income" onAnother={onAnother}>
      <p>{parts.length ? parts.join(" · ") : "Nothing changed"}.</p>
      <p className="text-muted">New deposits are set to quarterly compounding with interest reinvested. Open an FD to change that, or its account type and TDS.</p>
    </Done>
  );
}
