/**
 * The page of one holding that is not a market security and has no page of
 * its own: deposits and schemes, balance accounts, annuities, bonds, bank
 * balances, gold, other assets and insurance policies.
 */
import { useState } from "react";
import { Link } from "react-router";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { deleteAsset } from "@/data/records";
import { ASSET_TYPE_BY_KEY, institutionField, readNumber, SCREEN_CATEGORIES } from "@/engines/catalog";
import { fmtDate, todayIso } from "@/engines/dates";
import { inrShort } from "@/engines/money";
import { PathNotTakenDialog } from "@/pages/investments/panels";
import { Button, NoticeStrip, PageHeader, SummaryBlock, useToast, failureToast } from "@/ui";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { CloseDialog } from "@/pages/assets/CloseDialog";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import { RedeemDialog } from "@/pages/fixed/RedeemDialog";
import { RenewDialog } from "@/pages/fixed/RenewDialog";
import { AssetDetails } from "./AssetDetails";
import { depositView, headlineFigures, isDepositType, missingRate, staleBalanceText } from "./assetFigures";
import { DepositTermsCard } from "./DepositTermsCard";
import type { HoldingPageProps } from "./holdingContext";
import { RateCheck } from "./RateCheck";
import { ValueOverTime } from "./ValueOverTime";
import { useDeleteAndLeave } from "./useDeleteAndLeave";

const INSURANCE = new Set(["term", "health", "life"]);

type Dialog = "edit" | "close" | "renew" | "redeem" | "paths" | null;

/** Types whose value has no path worth replaying against a benchmark. */
const NO_PATHS = new Set(["term", "health", "other_asset", "savings", "gold", "life"]);

export function AssetDetailPage({ holding, rates, fx, names }: HoldingPageProps) {
  const { asset, data } = holding;
  const t = ASSET_TYPE_BY_KEY[asset.type];
  const today = todayIso();
  const members = useMembers().data ?? [];
  const toast = useToast();
  const deleteAndLeave = useDeleteAndLeave();
  const refresh = useInvalidateAll();
  const [dialog, setDialog] = useState<Dialog>(null);
  const category = SCREEN_CATEGORIES[t.category];
  const closed = Number(asset.is_closed) === 1 || asset.is_closed === true;
  const deposit = isDepositType(asset.type);
  const dv = depositView(holding, today, fx);
  const noRate = missingRate(holding, today, fx);
  const member = asset.member_id === null ? "Joint" : (members.find((m) => m.id === asset.member_id)?.name ?? "");
  const inst = institutionField(asset.type, data);
  const idField = t.idField ? t.fields.find((f) => f.key === t.idField) : undefined;
  const idValue = t.idField ? data[t.idField] : undefined;
  const stale = staleBalanceText(holding, today);
  const [pathsFrom, setPathsFrom] = useState<string | undefined>(undefined);
  const paths = !t.liability && !NO_PATHS.has(asset.type);
  const renewed = dv ? dv.s.terms.filter((term) => term.status === "renewed") : [];
  const starts = renewed.map((term, i) => ({
    date: term.endDate,
    label: `Term ${i + 1} matured ${fmtDate(term.endDate)} · ${inrShort(term.endValue)}`,
  }));
  const comparePaths = (from?: string) => {
    setPathsFrom(from && starts.some((s) => s.date === from) ? from : undefined);
    setDialog("paths");
  };

  const saved = async (message: string) => {
    setDialog(null);
    await refresh();
    toast(message);
  };

  const remove = () =>
    deleteAndLeave({
      title: `Delete ${asset.name}?`,
      body: "Its history is deleted too. This can't be undone.",
      remove: () => deleteAsset(asset.id),
      done: `${asset.name} deleted`,
      to: category.path,
    });

  const reopen = async () => {
    const { closed: _gone, ...rest } = storedData(asset);
    try {
      await writeAssetData(asset, rest, false);
      await saved("Reopened");
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <div className="flex flex-col gap-5">
      <div>
        <Link to={category.path} className="text-[13px] text-muted hover:text-ink">
          ← {category.label}
        </Link>
      </div>
      <PageHeader
        eyebrow={[t.label, member, asset.institution].filter(Boolean).join(" · ")}
        title={asset.name}
        actions={
          <>
            {paths && (
              <Button variant="ghost" onClick={() => comparePaths()}>
                Path not taken
              </Button>
            )}
            <Button variant="ghost" onClick={remove}>
              Delete
            </Button>
            {closed && <Button onClick={reopen}>Reopen</Button>}
            {!closed && deposit && <Button onClick={() => setDialog("redeem")}>Redeem</Button>}
            {!closed && !deposit && t.close && <Button onClick={() => setDialog("close")}>{t.close.action}</Button>}
            {!closed && <Button onClick={() => setDialog("edit")}>Edit</Button>}
            {!closed && deposit && (
              <Button variant="primary" onClick={() => setDialog("renew")}>
                Renew
              </Button>
            )}
          </>
        }
      >
        {idField && typeof idValue === "string" && idValue && (
          <span>
            {idField.label} <span className="font-mono">{idValue}</span>
          </span>
        )}
        {inst && !asset.institution && <span className="block">{inst.label} not recorded</span>}
      </PageHeader>

      <SummaryBlock kpis={headlineFigures(holding, today, dv, rates, noRate)} />
      {noRate && (
        <NoticeStrip>
          No {noRate} exchange rate yet, so this {deposit ? "deposit" : t.noun}'s value in rupees is missing and is left out of your totals. Refresh prices to fetch
          the rate.
        </NoticeStrip>
      )}
      {stale && <NoticeStrip action={<Button onClick={() => setDialog("edit")}>Update balance</Button>}>{stale}</NoticeStrip>}
      {!t.liability && !INSURANCE.has(asset.type) && <ValueOverTime trackKey={`a${asset.id}`} />}
      {deposit && <DepositTermsCard holding={holding} onSaved={saved} />}
      {asset.type === "fd" && <RateCheck holding={holding} closed={closed} />}
      <AssetDetails asset={asset} names={names} />

      {dialog === "edit" && <AssetEditor type={t} row={asset} onClose={() => setDialog(null)} onSaved={() => void saved("Saved")} />}
      {dialog === "close" && (
        <CloseDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved(`${asset.name}: ${t.close!.done.toLowerCase()}`)} />
      )}
      {dialog === "renew" && <RenewDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved("Renewed")} onCompare={comparePaths} />}
      {dialog === "redeem" && <RedeemDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved("Marked as redeemed")} onCompare={comparePaths} />}
      {dialog === "paths" && (
        <PathNotTakenDialog
          trackKey={`a${asset.id}`}
          title={asset.name}
          starts={starts}
          initialFrom={pathsFrom}
          fdRate={readNumber(data.rate) > 0 ? readNumber(data.rate) / 100 : 0.07}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}
