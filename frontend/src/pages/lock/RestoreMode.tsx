/** Restoring a ledger from a backup file. */
import { FileArchive } from "lucide-react";
import { Button } from "@/ui";
import { Bullets, ErrorLine, Screen, type LockForm } from "./lockParts";

export function RestoreMode({ setMode, error, busy, restoreFromFile }: LockForm) {
  return (
    <Screen heading="Restore from a backup">
      <p className="text-ink-2">
        Pick a Brisvale backup file (.zip), made with <b className="font-semibold">Save backup…</b> in Settings. For a
        backup in Google Drive, use{" "}
        <Button variant="link" onClick={() => setMode("drive")}>
          Restore from Google Drive
        </Button>
        .
      </p>
      <Bullets
        items={[
          "It replaces the ledger on this computer. The current one is moved, still encrypted, into a backup folder. Nothing is deleted.",
          "The restored ledger opens with the password it had when the backup was made.",
        ]}
      />
      <ErrorLine error={error} />
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="primary" loading={busy} onClick={restoreFromFile}>
          {!busy && <FileArchive className="size-4" aria-hidden />} Choose backup file
        </Button>
        <Button variant="ghost" onClick={() => setMode("unlock")}>
          Back to unlock
        </Button>
      </div>
    </Screen>
  );
}
