/** Saving the whole ledger to a backup file, and restoring one. */
import { useState } from "react";
import { api } from "@/bridge";
import { useApp } from "@/state/AppContext";
import { todayIso } from "@/engines/dates";
import { Button, Card, openFileDialog, saveFileDialog, useConfirm, useToast, failureToast } from "@/ui";

const FILTERS = [{ name: "Brisvale backup", extensions: ["zip"] }];

export function BackupFileCard() {
  const { lock } = useApp();
  const toast = useToast();
  const confirm = useConfirm();
  const [running, setRunning] = useState<"save" | "restore" | null>(null);

  const save = async () => {
    if (running) return;
    setRunning("save");
    try {
      const dest = await saveFileDialog({ defaultPath: `brisvale-backup-${todayIso()}.zip`, filters: FILTERS });
      if (!dest) return;
      const bytes = Number(await api.backupLocal(dest));
      toast(`Backup saved (${(bytes / 1024 / 1024).toFixed(1)} MB)`);
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setRunning(null);
    }
  };

  const restore = async () => {
    if (running) return;
    setRunning("restore");
    try {
      const src = await openFileDialog({ multiple: false, filters: FILTERS });
      if (!src) return;
      const yes = await confirm({
        title: "Restore from this file?",
        body: "Your current data is moved aside (not deleted) and Brisvale locks.",
        confirm: "Restore",
        danger: true,
      });
      if (!yes) return;
      await api.restoreLocal(src);
      toast("Restored. Unlock to continue.");
      await lock();
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setRunning(null);
    }
  };

  return (
    <Card title="Backup file" pad>
      <p className="mb-4 max-w-3xl text-[13px] text-muted">
        Save an encrypted backup to a USB drive or any folder. Restoring needs the password that was in use when it was made (or the
        recovery key).
      </p>
      <div className="flex flex-wrap gap-2">
        <Button variant="primary" loading={running === "save"} disabled={running === "restore"} onClick={() => void save()}>
          Save backup…
        </Button>
        <Button loading={running === "restore"} disabled={running === "save"} onClick={() => void restore()}>
          Restore…
        </Button>
      </div>
    </Card>
  );
}
