/** Unlocking an existing ledger, with the ways out when the password is lost. */
import { CloudDownload, FileArchive } from "lucide-react";
import { Button, Field, TextInput } from "@/ui";
import { InterruptedNote, Note, Screen, SetAside, type LockForm } from "./lockParts";

export function UnlockMode({ setAsideFolder, interruptedNotice, error, password, setPassword, busy, setMode, setConfirmText }: LockForm) {
  return (
    <Screen heading="Welcome back" lead="Enter your master password to unlock the family ledger.">
      {interruptedNotice && <InterruptedNote swap={interruptedNotice} />}
      {setAsideFolder && (
        <Note>
          Backup restored. Use the password it was made with. The ledger it replaced is kept, still locked, in{" "}
          <SetAside path={setAsideFolder} replaced="the restored one" />
        </Note>
      )}
      <Field label="Master password" error={error}>
        <TextInput
          type="password"
          autoFocus
          autoComplete="current-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
      </Field>
      <Button type="submit" variant="primary" loading={busy} className="w-full">
        Unlock
      </Button>
      <div className="flex flex-col items-start gap-1.5">
        <Button
          variant="link"
          onClick={() => {
            setPassword("");
            setMode("recover");
          }}
        >
          Forgot it? Use your recovery key
        </Button>
        <Button
          variant="link"
          onClick={() => {
            setPassword("");
            setConfirmText("");
            setMode("start-over");
          }}
        >
          No password or key? Start a new ledger
        </Button>
      </div>
      <div className="flex flex-wrap gap-2 border-t border-line pt-4">
        <Button variant="outline" size="sm" onClick={() => setMode("drive")}>
          <CloudDownload className="size-4" aria-hidden /> Restore from Google Drive
        </Button>
        <Button variant="outline" size="sm" onClick={() => setMode("restore")}>
          <FileArchive className="size-4" aria-hidden /> From a backup file
        </Button>
      </div>
    </Screen>
  );
}
