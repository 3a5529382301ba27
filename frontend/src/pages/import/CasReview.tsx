/** What a consolidated account statement holds, and the member and schemes to import it for. */
import { useEffect, useState } from "react";
import { casLedgerNotes, importCas, type ImportStats } from "@/data/importsCas";
import type { MemberRow } from "@/data/records";
import { EM_DASH, fmtDate } from "@/engines/dates";
import type { ParsedCas } from "@/engines/imports/cas";
import { fmtUnits, inr } from "@/engines/money";
import { Badge, Button, Card, SpacerRow, useRowsInView, failureText } from "@/ui";
import { ErrorLine, Fact, MemberSelect, Notes, TABLE, TD, TH, TableBox, Working } from "./parts";
import { count } from "@/engines/plural";

/** The member the statement belongs to: by PAN, else by name, else the first. */
export function casMember(members: readonly MemberRow[], cas: ParsedCas): number | null {
  const pan = cas.investor.pan?.toUpperCase();
  const byPan = pan ? members.find((m) => (m.pan ?? "").trim().toUpperCase() === pan) : undefined;
  const name = cas.investor.name?.trim().toLowerCase();
  const byName = name ? members.find((m) => m.name.trim().toLowerCase() === name) : undefined;
  return (byPan ?? byName ?? members[0])?.id ?? null;
}

export function CasReview({
  cas,
  fileName,
  members,
  initialMember,
  onCancel,
  onImported,
}: {
  cas: ParsedCas;
  fileName: string;
  members: readonly MemberRow[];
  initialMember: number | null;
  onCancel: () => void;
  onImported: (stats: ImportStats) => void;
}) {
  const [memberId, setMemberId] = useState<number | null>(initialMember);
  const [chosen, setChosen] = useState<ReadonlySet<number>>(() => new Set(cas.schemes.map((_, i) => i)));
  const [ledgerNotes, setLedgerNotes] = useState<string[]>([]);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [error, setError] = useState("");

  useEffect(() => {
    let live = true;
    setLedgerNotes([]);
    if (memberId !== null)
      casLedgerNotes(cas, memberId)
        .then((n) => live && setLedgerNotes(n))
        .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [cas, memberId]);

  const toggle = (i: number) =>
    setChosen((prev) => {
      const next = new Set(prev);
      if (next.has(i)) next.delete(i);
      else next.add(i);
      return next;
    });
  const all = chosen.size === cas.schemes.length && cas.schemes.length > 0;
  const value = cas.schemes.reduce((s, x, i) => s + (chosen.has(i) ? x.value ?? 0 : 0), 0);
  const isRegistrar = cas.format === "CAMS_KFIN";
  const inView = useRowsInView(cas.schemes.length);

  const run = async () => {
    if (memberId === null || progress) return;
    setError("");
    const picked = cas.schemes.filter((_, i) => chosen.has(i));
    setProgress({ done: 0, total: picked.length });
    try {
      const stats = await importCas(cas, memberId, picked, fileName, undefined, (done, total) => setProgress({ done, total }));
      onImported(stats);
    } catch (e) {
      setError(failureText(e));
      setProgress(null);
    }
  };

  return (
    <Card
      title={
        <span className="flex items-center gap-2">
          <span className="truncate">{fileName}</span>
          <Badge>{isRegistrar ? "CAMS / KFintech" : "NSDL / CDSL"}</Badge>
        </span>
      }
      pad
    >
      <div className="grid grid-cols-2 items-end gap-4 min-[1180px]:grid-cols-4">
        <Fact label="Investor" sub={cas.investor.pan ?? undefined}>
          {cas.investor.name ?? EM_DASH}
        </Fact>
        <Fact label="Period">
          {fmtDate(cas.period.from)} – {fmtDate(cas.period.to)}
        </Fact>
        <Fact label="Selected value">{inr(value)}</Fact>
        <MemberSelect members={members} value={memberId} onChange={setMemberId} />
      </div>
      <div className="mt-4">
        <Notes items={[...ledgerNotes, ...cas.warnings]} />
      </div>
      <TableBox className="mt-4">
        <table className={TABLE}>
          <thead>
            <tr>
              <th className={TH}>
                <input type="checkbox" aria-label="Select all schemes" checked={all} onChange={() => setChosen(all ? new Set() : new Set(cas.schemes.map((_, i) => i)))} />
              </th>
              <th className={TH}>Scheme / security</th>
              <th className={TH}>Folio</th>
              <th className={`${TH} text-right`}>Txns</th>
              <th className={`${TH} text-right`}>Units</th>
              <th className={`${TH} text-right`}>Value</th>
              <th className={TH}>Nominee</th>
            </tr>
          </thead>
          <tbody ref={inView.body}>
            <SpacerRow height={inView.above} columns={7} />
            {cas.schemes.slice(inView.from, inView.to).map((s, k) => {
              const i = inView.from + k;
              return (
                <tr key={i}>
                  <td className={TD}>
                    <input type="checkbox" aria-label={`Import ${s.name}`} checked={chosen.has(i)} onChange={() => toggle(i)} />
                  </td>
                  <td className={TD}>
                    <div className="font-medium text-ink">{s.name}</div>
                    <div className="text-[12px] text-muted">{s.isin}</div>
                  </td>
                  <td className={TD}>{s.folio ?? "demat"}</td>
                  <td className={`${TD} num text-right`}>{s.txns.length || EM_DASH}</td>
                  <td className={`${TD} num text-right`}>{fmtUnits(s.closingUnits)}</td>
                  <td className={`${TD} num text-right`}>{s.value === null ? EM_DASH : inr(s.value)}</td>
                  <td className={TD}>{s.nominees.length ? s.nominees.join(", ") : isRegistrar && s.kind === "mf" ? "none" : EM_DASH}</td>
                </tr>
              );
            })}
            <SpacerRow height={inView.below} columns={7} />
          </tbody>
        </table>
      </TableBox>
      <div className="mt-4 flex flex-wrap items-center justify-end gap-3">
        {progress && <Working label="Importing…" done={progress.done} total={progress.total} />}
        <ErrorLine>{error}</ErrorLine>
        <Button onClick={onCancel} disabled={!!progress}>
          Cancel
        </Button>
        <Button variant="primary" onClick={run} loading={!!progress} disabled={!chosen.size || memberId === null}>
          Import {count(chosen.size, "holding")}
        </Button>
      </div>
    </Card>
  );
}
