/** Setting a ledger nobody can open aside and starting an empty one. */
import { ArrowLeft } from "lucide-react";
import { Button, Field, TextInput } from "@/ui";
import { Bullets, Screen, type LockForm } from "./lockParts";

export const START_OVER = "START OVER";

export function StartOverMode({ error, confirmText, setConfirmText, busy, setMode }: LockForm) {
  return (
    <Screen
      heading="Start a new ledger"
      lead="Without the password or the recovery key, nobody can open this ledger, including us. You can set it aside and start again with an empty one."
    >
      <Bullets
        items={[
          "The current ledger and its documents are moved, still encrypted, into a backup folder on this computer. Nothing is deleted.",
          "If you remember the password later, that ledger can be put back.",
          "A backup made with a password you remember (a file or Google Drive) can be restored into the new ledger.",
        ]}
      />
      <Field label="Type START OVER to confirm" error={error}>
        <TextInput
          autoFocus
          autoComplete="off"
          placeholder={START_OVER}
          value={confirmText}
          onChange={(e) => setConfirmText(e.target.value)}
        />
      </Field>
      <Button
        type="submit"
        variant="danger"
        loading={busy}
        disabled={confirmText.trim().toUpperCase() !== START_OVER}
        className="w-full"
      >
        Set it aside and start new
      </Button>
      <div>
        <Button variant="ghost" onClick={() => setMode("unlock")}>
          <ArrowLeft className="size-4" aria-hidden /> Back
        </Button>
      </div>
    </Screen>
  );
}
