/** The family's settings and the maintenance actions: backups, password, a new ledger. */

import { Button, Card, EmptyState, Loading, PageHeader, failureText } from "@/ui";
import { BackupFileCard } from "./BackupFileCard";
import { DriveCard } from "./DriveCard";
import { GeneralCard } from "./GeneralCard";
import { GrowthCard } from "./GrowthCard";
import { PricesCard } from "./PricesCard";
import { SecurityCard, StartOverCard } from "./SecurityCards";
import { useSettingsCopy } from "./useSettings";

export function SettingsPage() {
  const s = useSettingsCopy();
  return (
    <div className="flex flex-col gap-6">
      <PageHeader title="Settings">Prices, backups, security, and how dates and rates are worked out.</PageHeader>
      {s.settings.isLoading ? (
        <Loading />
      ) : s.settings.isError ? (
        <Card pad>
          <EmptyState title="Settings could not be loaded" action={<Button onClick={() => void s.settings.refetch()}>Try again</Button>}>
            {failureText(s.settings.error)}
          </EmptyState>
        </Card>
      ) : (
        <>
          <GeneralCard s={s} />
          <PricesCard s={s} />
          <GrowthCard s={s} />
          <DriveCard s={s} />
          <BackupFileCard />
          <SecurityCard />
          <StartOverCard />
        </>
      )}
    </div>
  );
}
