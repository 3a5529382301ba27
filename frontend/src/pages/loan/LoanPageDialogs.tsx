/** The dialogs the loan page opens: edit, mark repaid, and recording prepayments, rate changes, charges and payouts. */
import type { LoanData } from "@/engines/loans/schedule";
import type { ManualRow } from "@/engines/portfolio";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { CloseDialog } from "@/pages/assets/CloseDialog";
import { ChargeForm, PayoutForm, PrepaymentForm, RateChangeForm } from "./LoanDialogs";

type Entry = Record<string, unknown>;
export type Dialog =
  | { kind: "edit" | "close" | "linkProperty" }
  | { kind: "prepayment" | "rate" | "charge" | "payout"; entry: Entry | null }
  | null;

export function LoanPageDialogs({
  dialog,
  setDialog,
  asset,
  holding,
  data,
  done,
}: {
  dialog: Dialog;
  setDialog: (next: Dialog) => void;
  asset: ManualRow["asset"];
  holding: ManualRow;
  data: LoanData;
  done: (message: string) => Promise<void>;
}) {
  return (
    <>
      {dialog?.kind === "edit" && (
        <AssetEditor type="loan" row={asset} onClose={() => setDialog(null)} onSaved={() => void done("Saved")} />
      )}
      {dialog?.kind === "linkProperty" && (
        <AssetEditor type="loan" row={asset} onClose={() => setDialog(null)} onSaved={() => void done("Saved")} />
      )}
      {dialog?.kind === "close" && (
        <CloseDialog holding={holding} onClose={() => setDialog(null)} onSaved={() => void done(`${asset.name}: repaid`)} />
      )}
      {dialog?.kind === "prepayment" && (
        <PrepaymentForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "rate" && (
        <RateChangeForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "charge" && (
        <ChargeForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
      {dialog?.kind === "payout" && (
        <PayoutForm assetId={asset.id} data={data} entry={dialog.entry} onClose={() => setDialog(null)} onSaved={(m) => void done(m)} />
      )}
    </>
  );
}
