/** What an NPS statement holds, which account it goes into, and what it adds there. */
import { useMemo, useState } from "react";
import type { AssetRow, MemberRow } from "@/data/records";
import { importNps } from "@/data/importsNps";
import { EM_DASH, fmtDate } from "@/engines/dates";
import { NPS_CLASS_LABELS, npsPreview, type ParsedNps } from "@/engines/imports/nps";
import { fmtNum, fmtUnits, inr, pct } from "@/engines/money";
import { Badge, Button, Card, failureText } from "@/ui";
import { ErrorLine, Fact, MemberSelect, Notes, TABLE, TD, TH, TableBox, Working, plural } from "./parts";

export type NpsImported = Awaited<ReturnType<typeof importNps>>;

export function NpsReview({
  nps,
  fileName,
  members,
  assets,
  initialMember,
  onCancel,
  onImported,
}: {
  nps: ParsedNps;
  fileName: string;
  members: readonly MemberRow[];
  assets: readonly AssetRow[];
  initialMember: number | null;
  onCancel: () => void;
  onImported: (r: NpsImported) => void;
}) {
  const [memberId, setMemberId] = useState<number | null>(initialMember);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const preview = useMemo(() => npsPreview(assets, nps, memberId), [assets, nps, memberId]);
  const own = nps.contributions.reduce((s, c) => s + c.employee, 0);
  const employer = nps.contributions.reduce((s, c) => s + c.employer, 0);
  const schemeTotal = nps.schemes.reduce((s, x) => s + x.value, 0);
  const gain = nps.value - nps.totalContribution + nps.totalWithdrawal;
  const count = nps.contributions.length;

  const run = async () => {
    if (memberId === null || busy) return;
    setBusy(true);
    setError("");
    try {
      onImported(await importNps(nps, memberId, fileName));
    } catch (e) {
      setError(failureText(e));
      setBusy(false);
    }
  };

  const fresh = preview.added;
  const newness = fresh === count ? "All new." : fresh === 0 ? "All already imported." : `${fresh} new, the rest already imported.`;

  return (
    <Card
      title={
        <span className="flex items-center gap-2">
          <span className="truncate">{fileName}</span>
          <Badge>NPS · Protean · Tier {nps.tier}</Badge>
        </span>
      }
      pad
    >
      <div className="grid grid-cols-2 items-end gap-4 min-[1180px]:grid-cols-4">
        <Fact label="Subscriber" sub={`PRAN ${nps.pran}`}>
          {nps.name ?? EM_DASH}
        </Fact>
        <Fact label="Period">{nps.period.from ? `${fmtDate(nps.period.from)} – ${fmtDate(nps.period.to)}` : `To ${fmtDate(nps.period.to)}`}</Fact>
        <Fact label="Goes into" sub={preview.newer ? "Balance updated to this statement" : "Older than the balance on record: adds its history only"}>
          {preview.target?.name ?? `New: NPS Tier ${nps.tier}`}
        </Fact>
        <MemberSelect members={members} value={memberId} onChange={setMemberId} />
      </div>
      <div className="mt-4 grid grid-cols-2 gap-4 min-[1180px]:grid-cols-4">
        <Fact label={`Value on ${fmtDate(nps.period.to)}`}>{inr(nps.value)}</Fact>
        <Fact label="Contributed since opening" sub={nps.contributionsCount !== null ? plural(nps.contributionsCount, "contribution") : undefined}>
          {inr(nps.totalContribution)}
        </Fact>
        <Fact label="Gain" sub={nps.xirr !== null ? `XIRR ${pct(nps.xirr, 2)} (Protean)` : undefined}>
          {inr(Math.abs(gain))}
        </Fact>
        <Fact label="Charges to date" sub={nps.totalWithdrawal > 0 ? `Withdrawn ${inr(nps.totalWithdrawal)}` : undefined}>
          {nps.charges === null ? EM_DASH : inr(nps.charges)}
        </Fact>
      </div>
      <div className="mt-4">
        <Notes items={nps.warnings} />
      </div>
      {nps.schemes.length > 0 && (
        <TableBox className="mt-4">
          <table className={TABLE}>
            <thead>
              <tr>
                <th className={TH}>Scheme</th>
                <th className={TH}>Invests in</th>
                <th className={`${TH} text-right`}>Units</th>
                <th className={`${TH} text-right`}>NAV</th>
                <th className={`${TH} text-right`}>Value</th>
                <th className={`${TH} text-right`}>Share of the total</th>
              </tr>
            </thead>
            <tbody>
              {nps.schemes.map((s, i) => (
                <tr key={i}>
                  <td className={TD}>
                    <div className="font-medium text-ink">{s.pfm || s.name}</div>
                    {s.assetClass && <div className="text-[12px] text-muted">Scheme {s.assetClass}</div>}
                  </td>
                  <td className={TD}>{s.assetClass ? NPS_CLASS_LABELS[s.assetClass] : EM_DASH}</td>
                  <td className={`${TD} num text-right`}>{fmtUnits(s.units)}</td>
                  <td className={`${TD} num text-right`}>
                    {fmtNum(s.nav, 4)}
                    {nps.navDate ? ` · ${fmtDate(nps.navDate)}` : ""}
                  </td>
                  <td className={`${TD} num text-right`}>{inr(s.value)}</td>
                  <td className={`${TD} num text-right`}>{schemeTotal ? pct(s.value / schemeTotal) : EM_DASH}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </TableBox>
      )}
      <p className="mt-4 text-[13px] text-ink-2">
        {count
          ? `${plural(count, "contribution")} in this period: ${inr(own)} your own${employer ? `, ${inr(employer)} from the employer` : ""}. ${newness}`
          : "No contributions in this period."}
      </p>
      {nps.schemeChoice && <p className="mt-1 text-[13px] text-muted">Scheme choice: {nps.schemeChoice}</p>}
      <div className="mt-4 flex flex-wrap items-center justify-end gap-3">
        {busy && <Working label="Importing…" />}
        <ErrorLine>{error}</ErrorLine>
        <Button onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        <Button variant="primary" onClick={run} loading={busy} disabled={memberId === null}>
          Import statement
        </Button>
      </div>
    </Card>
  );
}
