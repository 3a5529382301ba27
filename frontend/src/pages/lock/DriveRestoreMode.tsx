/** Restoring a ledger from a backup in Google Drive. */
import { ArrowLeft, CloudDownload, FileArchive } from "lucide-react";
import { useEffect, useState } from "react";
import { api } from "@/bridge";
import { Button, DriveBackupsTable } from "@/ui";
import { Bullets, ErrorLine, Note, Screen, type LockForm } from "./lockParts";

// The sign-in's refusal when no client is set up; from here, its pointer to Settings leads nowhere.
const NO_SIGN_IN_CLIENT = /sign-in isn't set up in this copy/i;

/** Whether this copy can sign in to Google from the lock screen: its build must carry a client. */
function useBuiltInClient(): boolean | null {
  const [builtIn, setBuiltIn] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    api.driveStatus().then(
      (s) => live && setBuiltIn(s.built_in),
      // Unknown: sign-in is offered, and its own refusal says the rest.
      () => live && setBuiltIn(true),
    );
    return () => {
      live = false;
    };
  }, []);
  return builtIn;
}

/** What can be done from the lock screen when this copy has no Google sign-in of its own. */
function NoSignInClient({ setMode }: Pick<LockForm, "setMode">) {
  return (
    <>
      <Note>
        This copy of Brisvale was built without Google sign-in, so it can&apos;t open Google Drive from here. Download the backup
        (.zip) from Google Drive in your browser and restore it as a file, or use a copy of Brisvale built with a Google client
        (the build options BRISVALE_GOOGLE_CLIENT_ID and BRISVALE_GOOGLE_CLIENT_SECRET).
      </Note>
      <div>
        <Button variant="primary" onClick={() => setMode("restore")}>
          <FileArchive className="size-4" aria-hidden /> Restore from a backup file
        </Button>
      </div>
    </>
  );
}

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
  const builtIn = useBuiltInClient();
  const noClient = builtIn === false || NO_SIGN_IN_CLIENT.test(error);
  return (
    <Screen heading="Restore from Google Drive" lead={noClient ? undefined : "Sign in to the Google account your backups are in, then pick one."}>
      <Bullets
        items={[
          `It replaces the ledger on this computer${
            existedAtOpen ? ". The current one is moved, still encrypted, into a backup folder. Nothing is deleted." : "."
          }`,
          "The restored ledger opens with the password it had when the backup was made, or with its recovery key.",
          "This computer stays connected, so its backups continue in the same Drive.",
        ]}
      />
      {!noClient && <ErrorLine error={error} />}
      {noClient ? (
        <NoSignInClient setMode={setMode} />
      ) : driveFiles ? (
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
