/**
 * The page of one holding that is not a market security and has no page of
 * its own: deposits and schemes, balance accounts, annuities, bonds, bank
 * balances, gold, other assets and insurance policies.
 */
import { useState } from "react";
import { Link, useNavigate } from "react-router";
import { useInvalidateAll, useMembers } from "@/app/AppContext";
import { errorText } from "@/bridge";
import { deleteAsset } from "@/data/records";
import { ASSET_TYPE_BY_KEY, institutionField, SCREEN_CATEGORIES } from "@/engines/catalog";
import { todayIso } from "@/engines/dates";
import { Button, NoticeStrip, PageHeader, SummaryBlock, useConfirm, useToast } from "@/ui";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { CloseDialog } from "@/pages/assets/CloseDialog";
import { storedData, writeAssetData } from "@/pages/assets/writeAsset";
import { RedeemDialog } from "@/pages/fixed/RedeemDialog";
import { RenewDialog } from "@/pages/fixed/RenewDialog";
import { AssetDetails } from "./AssetDetails";
import { depositView, headlineFigures, isDepositType, staleBalanceText } from "./assetFigures";
import { DepositTermsCard } from "./DepositTermsCard";
import type { HoldingPageProps } from "./holdingContext";
import { RateCheck } from "./RateCheck";

type Dialog = "edit" | "close" | "renew" | "redeem" | null;

export function AssetDetailPage({ holding, rates, fx, names }: HoldingPageProps) {
  const { asset, data } = holding;
  const t = ASSET_TYPE_BY_KEY[asset.type];
  const today = todayIso();
  const members = useMembers().data ?? [];
  const navigate = useNavigate();
  const confirm = useConfirm();
  const toast = useToast();
  const refresh = useInvalidateAll();
  const [dialog, setDialog] = useState<Dialog>(null);
  const category = SCREEN_CATEGORIES[t.category];
  const closed = Number(asset.is_closed) === 1 || asset.is_closed === true;
  const deposit = isDepositType(asset.type);
  const dv = depositView(holding, today, fx);
  const member = asset.member_id === null ? "Joint" : (members.find((m) => m.id === asset.member_id)?.name ?? "");
  const inst = institutionField(asset.type, data);
  const idField = t.idField ? t.fields.find((f) => f.key === t.idField) : undefined;
  const idValue = t.idField ? data[t.idField] : undefined;
  const stale = staleBalanceText(holding, today);

  const saved = async (message: string) => {
    setDialog(null);
    await refresh();
    toast(message);
  };

  const remove = async () => {
    const ok = await confirm({
      title: `Delete ${asset.name}?`,
      body: "Its history is deleted too. This can't be undone.",
      confirm: "Delete",
      danger: true,
    });
    if (!ok) return;
    try {
      await deleteAsset(asset.id);
      await refresh();
      toast(`${asset.name} deleted`);
      navigate(category.path);
    } catch (e) {
      toast(errorText(e), "err");
    }
  };

  const reopen = async () => {
    const { closed: _gone, ...rest } = storedData(asset);
    try {
      await writeAssetData(asset, rest, false);
      await saved("Reopened");
    } catch (e) {
      toast(errorText(e), "err");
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

      <SummaryBlock kpis={headlineFigures(holding, today, dv, rates)} />
      {dv && dv.rate === null && (
        <NoticeStrip>
          No {asset.currency} exchange rate yet, so this deposit's value in rupees is missing a rate and is left out of your totals.
        </NoticeStrip>
      )}
      {stale && <NoticeStrip action={<Button onClick={() => setDialog("edit")}>Update balance</Button>}>{stale}</NoticeStrip>}
      {deposit && <DepositTermsCard holding={holding} onSaved={saved} />}
      {asset.type === "fd" && <RateCheck holding={holding} closed={closed} />}
      <AssetDetails asset={asset} names={names} />

      {dialog === "edit" && <AssetEditor type={t} row={asset} onClose={() => setDialog(null)} onSaved={() => void saved("Saved")} />}
      {dialog === "close" && (
        <CloseDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved(`${asset.name}: ${t.close!.done.toLowerCase()}`)} />
      )}
      {dialog === "renew" && <RenewDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved("Renewed")} />}
      {dialog === "redeem" && <RedeemDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void saved("Marked as redeemed")} />}
    </div>
  );
}
