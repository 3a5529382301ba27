/** The page of one NPS account: its value, statements, scheme split and contributions. */
import { useState } from "react";
import { Link, useNavigate } from "react-router";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { useGrowthTracks } from "@/state/portfolioQueries";
import { deleteAsset } from "@/data/records";
import { readNumber } from "@/engines/catalog";
import { EM_DASH, fmtDate, todayIso } from "@/engines/dates";
import { tracksXirr } from "@/engines/growth";
import { inr, pct } from "@/engines/money";
import { Button, Card, Loading, NoticeStrip, PageHeader, SummaryBlock, useToast } from "@/ui";
import { ChartLegend, WealthChart } from "@/ui/charts";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import type { HoldingPageProps } from "./holdingContext";
import { NpsContributions, NpsStatements, WhereInvested } from "./NpsSections";
import { useDeleteAndLeave } from "./useDeleteAndLeave";
import { count } from "@/engines/plural";

const str = (v: unknown) => (typeof v === "string" ? v : "");
const LEGEND = [
  { label: "Value", color: "var(--primary)", line: true },
  { label: "Money put in", color: "var(--contrib)", line: true, dashed: true },
];

export function NpsDetailPage({ holding, npsRate }: HoldingPageProps) {
  const { asset, data } = holding;
  const today = todayIso();
  const navigate = useNavigate();
  const toast = useToast();
  const deleteAndLeave = useDeleteAndLeave();
  const refresh = useInvalidateAll();
  const members = useMembers().data ?? [];
  const tracks = useGrowthTracks(null);
  const [editing, setEditing] = useState(false);
  const track = tracks.data?.tracks.find((t) => t.key === `a${asset.id}`);
  const rate = data.rate !== undefined && data.rate !== "" ? readNumber(data.rate) / 100 : (npsRate ?? 0.1);
  const member = asset.member_id === null ? "Joint" : (members.find((m) => m.id === asset.member_id)?.name ?? "");
  const pran = str(data.pran);
  const balance = readNumber(data.balance);
  const asOf = str(data.as_of);
  const contributed = readNumber(data.contributed);
  const withdrawn = readNumber(data.withdrawn);
  const statements = Array.isArray(data.points) ? data.points.length : 0;
  const gain = holding.value - contributed + withdrawn;
  const statementXirr = typeof data.statement_xirr === "number" ? data.statement_xirr : null;
  const estimatedXirr = track ? tracksXirr([track], today) : null;

  const remove = () =>
    deleteAndLeave({
      title: `Delete ${asset.name}?`,
      body: "The balance, statements and contributions recorded for it are deleted. Your statement files aren't touched.",
      remove: () => deleteAsset(asset.id),
      done: "NPS account deleted",
      to: "/fixed",
    });

  const valueSub = !asOf ? "no balance yet" : holding.estimated ? `${inr(balance)} on ${fmtDate(asOf)}, then ${Math.round(rate * 100)}% a year assumed` : `as of ${fmtDate(asOf)}`;
  const kpis = [
    { label: "Value today", value: inr(holding.value), sub: valueSub },
    { label: "Contributed", value: inr(contributed), sub: withdrawn > 0 ? `${inr(withdrawn)} withdrawn` : "since the account opened" },
    {
      label: "Gain",
      value: inr(gain),
      sub: contributed > 0 ? `${gain < 0 ? "−" : "+"}${pct(Math.abs(gain) / contributed)} on what went in` : undefined,
    },
    statementXirr !== null
      ? { label: "Return", value: pct(statementXirr), sub: `XIRR from Protean, to ${fmtDate(asOf)}` }
      : estimatedXirr !== null
        ? { label: "Return", value: pct(estimatedXirr), sub: "XIRR, estimated from the balances recorded" }
        : { label: "Return", value: EM_DASH, sub: "import a statement to see it" },
  ];
  const importButton = <Button onClick={() => navigate("/import?for=nps")}>Import statement</Button>;

  return (
    <div className="flex flex-col gap-5">
      <div>
        <Link to="/fixed" className="text-[13px] text-muted hover:text-ink">
          ← Fixed income
        </Link>
      </div>
      <PageHeader
        eyebrow={["National Pension System", `Tier ${str(data.tier) || "I"}`, member, asset.institution].filter(Boolean).join(" · ")}
        title={asset.name}
        actions={
          <>
            <Button variant="ghost" onClick={remove}>
              Delete
            </Button>
            <Button onClick={() => setEditing(true)}>Edit</Button>
            {importButton}
          </>
        }
      >
        <span className="font-mono">{pran ? `PRAN ${pran}` : "No PRAN recorded"}</span>
        {str(data.scheme_choice) && ` · ${str(data.scheme_choice)}`}
        {asset.nominee && ` · nominee ${asset.nominee}`}
      </PageHeader>
      <SummaryBlock kpis={kpis} />
      {statements === 0 && (
        <NoticeStrip action={importButton}>
          This balance was typed in. Import your Protean statement (PDF or CSV) for the real value, contributions and scheme split; one per financial year
          builds the history.
        </NoticeStrip>
      )}
      <Card
        title="Value over time"
        sub={
          statements > 0
            ? `${count(statements, "statement")} imported; values between them are drawn as a straight line`
            : "Estimated from the balance and contributions"
        }
        right={<ChartLegend items={LEGEND} />}
        pad
      >
        {tracks.isPending ? <Loading /> : track ? <WealthChart tracks={[track]} asOf={today} /> : <p className="text-muted">Add a balance to see the chart.</p>}
      </Card>
      <WhereInvested data={data} />
      <NpsStatements data={data} />
      <NpsContributions data={data} today={today} />
      {editing && (
        <AssetEditor
          type="nps"
          row={asset}
          onClose={() => setEditing(false)}
          onSaved={async () => {
            setEditing(false);
            await refresh();
            toast("Saved");
          }}
        />
      )}
    </div>
  );
}
