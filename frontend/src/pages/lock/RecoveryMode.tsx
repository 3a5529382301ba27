/** Resetting the password with the recovery key. */
import { ArrowLeft } from "lucide-react";
import { Button, Field, TextInput } from "@/ui";
import { NewPasswordFields, Screen, type LockForm } from "./lockParts";

export function RecoveryMode({
  recoveryKeyInput,
  setRecoveryKeyInput,
  password,
  setPassword,
  error,
  repeat,
  setRepeat,
  busy,
  setMode,
}: LockForm) {
  return (
    <Screen
      heading="Reset with recovery key"
      lead="Enter the 32-character key from your printout, then choose a new password."
    >
      <Field label="Recovery key">
        <TextInput
          autoFocus
          spellCheck={false}
          autoComplete="off"
          placeholder="XXXX-XXXX-XXXX-…"
          className="font-mono uppercase placeholder:normal-case"
          value={recoveryKeyInput}
          onChange={(e) => setRecoveryKeyInput(e.target.value)}
        />
      </Field>
      <NewPasswordFields label="New password" repeatLabel="Repeat new password" {...{ password, setPassword, repeat, setRepeat, error }} />
      <Button type="submit" variant="primary" loading={busy} className="w-full">
        Reset and unlock
      </Button>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <Button variant="ghost" onClick={() => setMode("unlock")}>
          <ArrowLeft className="size-4" aria-hidden /> Back
        </Button>
        <Button variant="link" onClick={() => setMode("start-over")}>
          No recovery key? Start a new ledger
        </Button>
      </div>
    </Screen>
  );
}
