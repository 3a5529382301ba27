/** Restoring a ledger from a backup in Google Drive. */
import { ArrowLeft, CloudDownload } from "lucide-react";
import { Button, DriveBackupsTable } from "@/ui";
import { Bullets, ErrorLine, Screen, type LockForm } from "./lockParts";

export function DriveRestoreMode({
  exists,
  existedAtOpen,
  error,
  driveFiles,
  restoreFromDrive,
  restoringId,
  busy,
  signInToDrive,
  setMode,
}: LockForm) {
  return (
    <Screen heading="Restore from Google Drive" lead="Sign in to the Google account your backups are in, then pick one.">
      <Bullets
        items={[
          `It replaces the ledger on this computer${
            existedAtOpen ? ". The current one is moved, still encrypted, into a backup folder. Nothing is deleted." : "."
          }`,
          "The restored ledger opens with the password it had when the backup was made, or with its recovery key.",
          "This computer stays connected, so its backups continue in the same Drive.",
        ]}
      />
      <ErrorLine error={error} />
      {driveFiles ? (
        <div className="max-h-[320px] overflow-y-auto rounded-md border border-line">
          <DriveBackupsTable files={driveFiles} onRestore={restoreFromDrive} busy={restoringId} />
        </div>
      ) : (
        <div className="flex flex-col items-start gap-2">
          <Button variant="primary" loading={busy} onClick={signInToDrive}>
            {!busy && <CloudDownload className="size-4" aria-hidden />} Sign in with Google
          </Button>
          {busy && <p className="text-[13px] text-muted">Finish signing in in your browser…</p>}
        </div>
      )}
      <div>
        <Button variant="ghost" onClick={() => setMode(exists ? "unlock" : "create")}>
          <ArrowLeft className="size-4" aria-hidden /> Back
        </Button>
      </div>
    </Screen>
  );
}
