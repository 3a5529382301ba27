/**
 * Statement imports: one file at a time is read on this computer,
 * reviewed, and imported for the member the user confirms.
 */
import { useEffect, useRef, useState } from "react";
import { useSearchParams } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { recentImports, type ImportStats } from "@/data/importsCas";
import { fdAssets } from "@/data/importsDeposits";
import { npsAssets } from "@/data/importsNps";
import { readStatement, type DepositList } from "@/data/importsRead";
import { PdfPasswordError } from "@/data/pdfLines";
import { refreshPrices } from "@/data/priceRefresh";
import { listMembers, type AssetRow } from "@/data/records";
import type { ParsedCas } from "@/engines/imports/cas";
import { readDepositList, type DepositReading } from "@/engines/imports/deposits";
import { memberByName, npsMemberFor, type ParsedNps } from "@/engines/imports/nps";
import { Button, Card, PageHeader, failureText } from "@/ui";
import { ErrorLine } from "./parts";
import { CasReview, casMember } from "./CasReview";
import { DepositReview, type DepositCounts } from "./DepositReview";
import { NpsReview, type NpsImported } from "./NpsReview";
import { PreviousImports } from "./PreviousImports";
import { CasResult, DepositResult, NpsResult } from "./Results";
import { StatementPicker, type ImportFor } from "./StatementPicker";
import { WhereToGetIt } from "./WhereToGetIt";

export const WRONG_PASSWORD = "That password didn't open it. CAMS/KFintech use the password you set when requesting it; NSDL/CDSL use your PAN in capitals.";

type View =
  | { kind: "picker" }
  | { kind: "cas"; cas: ParsedCas; member: number | null }
  | { kind: "cas-done"; stats: ImportStats }
  | { kind: "nps"; nps: ParsedNps; assets: AssetRow[]; member: number | null }
  | { kind: "nps-done"; nps: ParsedNps; result: NpsImported }
  | { kind: "fd"; list: DepositList; fds: AssetRow[]; reading: DepositReading<AssetRow>; member: number | null }
  | { kind: "fd-done"; counts: DepositCounts };

const PICKER: View = { kind: "picker" };

export function ImportPage() {
  const [params] = useSearchParams();
  const forWhat: ImportFor = params.get("for") === "nps" ? "nps" : params.get("for") === "fd" ? "fd" : null;
  const members = useMembers().data ?? [];
  const imports = useQuery({ queryKey: ["imports"], queryFn: recentImports });
  const invalidate = useInvalidateAll();
  const [file, setFile] = useState<File | null>(null);
  const [needPassword, setNeedPassword] = useState(false);
  const [reading, setReading] = useState(false);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  // The file being read: a read that another file or a reset overtook shows nothing.
  const current = useRef<File | null>(null);
  useEffect(() => () => void (current.current = null), []);
  const [error, setError] = useState("");
  const [view, setView] = useState<View>(PICKER);

  const reset = () => {
    current.current = null;
    setFile(null);
    setNeedPassword(false);
    setError("");
    setView(PICKER);
  };

  const read = async (f: File, password?: string) => {
    current.current = f;
    const live = () => current.current === f;
    setReading(true);
    setProgress(null);
    setError("");
    try {
      const got = await readStatement(f.name, f, password);
      const family = members.length ? members : await listMembers();
      const first = family[0]?.id ?? null;
      if (!live()) return;
      setNeedPassword(false);
      if (got.kind === "cas") setView({ kind: "cas", cas: got.cas, member: casMember(family, got.cas) });
      else if (got.kind === "nps") {
        const assets = await npsAssets();
        if (live()) setView({ kind: "nps", nps: got.nps, assets, member: npsMemberFor(family, assets, got.nps) ?? first });
      } else {
        const fds = await fdAssets();
        const { rows, headerRow, mapping } = got.list;
        const reading = await readDepositList(rows, headerRow, mapping, fds, { live, onProgress: (done, total) => live() && setProgress({ done, total }) });
        if (!reading || !live()) return;
        const holder = reading.read.rows.find((r) => r.holder)?.holder;
        setView({ kind: "fd", list: got.list, fds, reading, member: memberByName(family, holder) ?? first });
      }
    } catch (e) {
      if (!live()) return;
      if (e instanceof PdfPasswordError) {
        setNeedPassword(true);
        if (e.wrong) setError(WRONG_PASSWORD);
      } else setError(failureText(e));
    } finally {
      if (live()) {
        setReading(false);
        setProgress(null);
      }
    }
  };

  const choose = (chosen: File) => {
    reset();
    setFile(chosen);
    void read(chosen);
  };

  const imported = async () => {
    await imports.refetch();
    await invalidate();
  };
  const fileName = file?.name ?? "";

  let main;
  if (view.kind === "fd-done") main = <DepositResult counts={view.counts} onAnother={reset} />;
  else if (view.kind === "fd")
    main = (
      <DepositReview
        list={view.list}
        fileName={fileName}
        members={members}
        fds={view.fds}
        reading={view.reading}
        initialMember={view.member}
        onCancel={reset}
        onImported={(counts) => {
          setView({ kind: "fd-done", counts });
          void imported();
        }}
      />
    );
  else if (view.kind === "nps-done")
    main = <NpsResult result={view.result} value={view.nps.value} asOf={view.nps.period.to} onAnother={reset} />;
  else if (view.kind === "nps")
    main = (
      <NpsReview
        nps={view.nps}
        fileName={fileName}
        members={members}
        assets={view.assets}
        initialMember={view.member}
        onCancel={reset}
        onImported={(result) => {
          setView({ kind: "nps-done", nps: view.nps, result });
          void imported();
        }}
      />
    );
  else if (view.kind === "cas-done") main = <CasResult stats={view.stats} onAnother={reset} />;
  else if (view.kind === "cas")
    main = (
      <CasReview
        cas={view.cas}
        fileName={fileName}
        members={members}
        initialMember={view.member}
        onCancel={reset}
        onImported={(stats) => {
          setView({ kind: "cas-done", stats });
          void imported().then(() => refreshPrices().catch(() => null)).then(() => invalidate());
        }}
      />
    );

  return (
    <div className="mx-auto max-w-6xl">
      <PageHeader title="Import statements">
        Bring in your mutual funds and demat holdings from a CAS, your NPS balance from a Protean statement, or your fixed deposits from a bank's FD
        list. Files are read on this computer and never uploaded.
      </PageHeader>
      <div className="space-y-6">
        {main ?? (
          <div className="grid items-start gap-6 lg:grid-cols-[minmax(0,1fr)_320px]">
            <StatementPicker
              forWhat={forWhat}
              fileName={file?.name ?? null}
              reading={reading}
              progress={progress}
              needPassword={needPassword}
              error={error}
              onFile={(f) => void choose(f)}
              onPassword={(p) => file && void read(file, p)}
            />
            <WhereToGetIt forWhat={forWhat} />
          </div>
        )}
        {imports.isError ? (
          <Card pad>
            <div className="flex items-center justify-between gap-3">
              <ErrorLine>{failureText(imports.error)}</ErrorLine>
              <Button onClick={() => void imports.refetch()}>Retry</Button>
            </div>
          </Card>
        ) : (
          <PreviousImports rows={imports.data ?? []} />
        )}
      </div>
    </div>
  );
}
