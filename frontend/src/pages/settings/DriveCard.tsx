/** Google Drive backup: connect, back up now, list and restore, disconnect. */
import { useState } from "react";
import { api, type DriveFile } from "@/bridge";
import { failureWords } from "@/engines/failureWords";
import { useApp, useDriveStatus } from "@/state/AppContext";
import { backupStatusLine } from "@/pages/shared/backupStatus";
import { Button, Card, cx, DriveBackupsTable, Field, Switch, TextInput, useConfirm, useToast, failureToast } from "@/ui";
import type { SettingsCopy } from "./useSettings";

export function DriveCard({ s }: { s: SettingsCopy }) {
  const drive = useDriveStatus();
  const { lock } = useApp();
  const toast = useToast();
  const confirm = useConfirm();
  const [running, setRunning] = useState<string | null>(null);
  const [files, setFiles] = useState<DriveFile[] | null>(null);
  const [advanced, setAdvanced] = useState(() => !!s.loaded.gdrive_client_id);
  const status = drive.data;
  const connected = !!status?.connected;
  const line = backupStatusLine(status);
  const clientId = (s.value("gdrive_client_id") ?? "").trim();

  // One action at a time; each reports its own failure and ends by asking the status again.
  const act = async (key: string, run: () => Promise<void>) => {
    setRunning(key);
    try {
      await run();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setRunning(null);
      void drive.refetch();
    }
  };

  const list = () => act("list", async () => setFiles(await api.driveList()));

  const backUp = () =>
    act("backup", async () => {
      await api.driveBackup();
      await s.settings.refetch();
      toast("Backed up to Google Drive");
      setFiles(await api.driveList());
    });

  const disconnect = async () => {
    const yes = await confirm({
      title: "Disconnect Google Drive?",
      body: "Brisvale's access to your Drive is removed and backups stop until you connect again. Backups already in Drive stay there.",
      confirm: "Disconnect",
      danger: true,
    });
    if (!yes) return;
    await act("disconnect", async () => {
      await api.driveDisconnect();
      setFiles(null);
      await s.settings.refetch();
      toast("Google Drive disconnected");
    });
  };

  const restore = async (f: DriveFile) => {
    const yes = await confirm({
      title: "Restore this backup?",
      body: "Your current data is moved aside (not deleted) and Brisvale locks. Unlock with the password that was in use when the backup was made, or your recovery key.",
      confirm: "Restore",
      danger: true,
    });
    if (!yes) return;
    await act(f.id, async () => {
      await api.driveRestore(f.id);
      toast("Restored. Unlock to continue.");
      await lock();
    });
  };

  const connect = () =>
    act("connect", async () => {
      if (advanced) {
        const id = (s.value("gdrive_client_id") ?? "").trim();
        const secret = (s.value("gdrive_client_secret") ?? "").trim();
        await s.write("gdrive_client_id", id || null);
        await s.write("gdrive_client_secret", secret || null);
      }
      await api.driveConnect();
      await s.settings.refetch();
      toast("Google Drive connected. The first backup starts in a minute.");
    });

  return (
    <Card
      title="Google Drive backup"
      right={<span className={cx("text-[13px] font-medium", connected ? "text-primary" : "text-muted")}>{connected ? "Connected" : "Not connected"}</span>}
      pad
    >
      <p className="mb-4 max-w-3xl text-[13px] text-muted">
        Backups go to Brisvale's private app folder in <i>your</i> Google Drive, already encrypted. Google can't read them, and Brisvale
        can't see your other files.
      </p>
      {connected ? (
        <div className="flex flex-col gap-4">
          <div className="flex flex-wrap items-center justify-between gap-4 rounded-md bg-sunken px-4 py-3">
            <div className="min-w-0 text-[13px]">
              {status?.account && <div className="font-medium text-ink">{status.account}</div>}
              <div className={status?.last_error || line?.tone === "warn" ? "text-warning" : "text-muted"}>
                {status?.last_error ? failureWords(status.last_error).text : line?.text}
              </div>
            </div>
            <label className="flex items-center gap-2 text-[13px] text-ink-2">
              Back up after every change
              <Switch
                label="Back up after every change"
                checked={!!status?.auto}
                onChange={(on) => void s.write("gdrive_auto", on ? "1" : "0").then(() => drive.refetch(), () => undefined)}
              />
            </label>
          </div>
          <div className="flex flex-wrap gap-2">
            <Button variant="primary" loading={running === "backup" || !!status?.busy} onClick={() => void backUp()}>
              Back up now
            </Button>
            <Button loading={running === "list"} onClick={() => void list()}>
              {files ? "Refresh list" : "Show backups"}
            </Button>
            <Button variant="ghost" loading={running === "disconnect"} onClick={() => void disconnect()}>
              Disconnect
            </Button>
          </div>
          <p className="text-[13px] text-muted">
            {status?.auto
              ? "Every change is backed up a couple of minutes after you stop editing (at most every 10 minutes). "
              : "Automatic backup is off: use Back up now. "}
            Kept: the newest 20, one a day for a month, one a month for a year.
          </p>
          {files && (
            <div className="overflow-x-auto">
              <DriveBackupsTable files={files} busy={running} onRestore={(f) => void restore(f)} />
            </div>
          )}
        </div>
      ) : (
        <div className="flex flex-col gap-4">
          <div className="flex flex-wrap items-center gap-3">
            <Button
              variant="primary"
              loading={running === "connect"}
              disabled={!status?.built_in && !clientId}
              onClick={() => void connect()}
            >
              Connect Google Drive
            </Button>
            {running === "connect" && <span className="text-[13px] text-muted">Finish signing in in your browser…</span>}
          </div>
          {status && !status.built_in && !clientId && (
            <p className="text-[13px] text-warning">This copy has no built-in Google sign-in. Add your own Google client under Advanced.</p>
          )}
          <div>
            <button type="button" aria-expanded={advanced} className="text-[13px] font-medium text-ink-2 hover:underline" onClick={() => setAdvanced((a) => !a)}>
              {advanced ? "▾" : "▸"} Advanced: use your own Google client
            </button>
            {advanced && (
              <div className="mt-3 grid gap-4 md:grid-cols-2">
                <Field
                  label="OAuth client ID"
                  hint={
                    <>
                      A <b>Desktop app</b> OAuth client from Google Cloud Console, with the Drive API enabled. Leave empty to use
                      Brisvale's.
                    </>
                  }
                >
                  <TextInput
                    placeholder="1234567890-abc123.apps.googleusercontent.com"
                    value={s.value("gdrive_client_id") ?? ""}
                    onChange={(e) => s.setCopy((c) => ({ ...c, gdrive_client_id: e.target.value }))}
                  />
                </Field>
                <Field label="Client secret">
                  <TextInput
                    type="password"
                    autoComplete="off"
                    value={s.value("gdrive_client_secret") ?? ""}
                    onChange={(e) => s.setCopy((c) => ({ ...c, gdrive_client_secret: e.target.value }))}
                  />
                </Field>
              </div>
            )}
          </div>
        </div>
      )}
    </Card>
  );
}
