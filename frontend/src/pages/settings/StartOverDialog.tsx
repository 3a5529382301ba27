/** Putting this ledger away (backed up first) and starting an empty one. */
import { useState } from "react";
import { api } from "@/bridge";
import { useApp } from "@/state/AppContext";
import { Button, Field, Modal, TextInput, useToast, failureText } from "@/ui";

export function StartOverDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { lock } = useApp();
  const toast = useToast();
  const [password, setPassword] = useState("");
  const [understood, setUnderstood] = useState(false);
  const [error, setError] = useState("");
  const [running, setRunning] = useState(false);

  const clear = () => {
    setPassword("");
    setUnderstood(false);
    setError("");
  };
  const close = () => {
    if (running) return;
    clear();
    onClose();
  };

  const start = async () => {
    if (!understood || running) return;
    if (!password) return setError("Enter your current master password");
    setError("");
    setRunning(true);
    try {
      const folder = await api.reset(password);
      clear();
      setRunning(false);
      onClose();
      toast(`Your previous ledger is saved in ${String(folder)}. Set up the new one.`);
      await lock();
    } catch (e) {
      setRunning(false);
      setError(failureText(e));
    }
  };

  return (
    <Modal
      open={open}
      onClose={close}
      width={560}
      title="Start a new ledger?"
      footer={
        <>
          <Button onClick={close}>Cancel</Button>
          <Button variant="danger" disabled={!understood} loading={running} onClick={() => void start()}>
            Back up and start fresh
          </Button>
        </>
      }
    >
      <ul className="mb-4 flex list-disc flex-col gap-1.5 pl-5 text-ink-2">
        <li>
          A backup of everything is saved first, next to your data, as <code className="font-mono">brisvale-backup-before-reset.zip</code>.
        </li>
        <li>The app locks and opens first-run setup: a new password, recovery key and family members.</li>
        <li>
          To go back later, use <b>Settings → Backup file → Restore</b> with that backup and your current password.
        </li>
      </ul>
      <form
        className="grid gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          void start();
        }}
      >
        <Field label="Current master password" error={error || undefined}>
          <TextInput type="password" autoComplete="current-password" autoFocus value={password} onChange={(e) => setPassword(e.target.value)} />
        </Field>
        <label className="flex items-start gap-2 text-[13px] text-ink-2">
          <input type="checkbox" className="mt-0.5 accent-[var(--loss)]" checked={understood} onChange={(e) => setUnderstood(e.target.checked)} />
          I understand this ledger will be put away and the app will start empty.
        </label>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
