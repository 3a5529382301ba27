/**
 * The one screen shown while the vault is locked or absent: first run
 * (password, recovery key, family), unlock, reset with the recovery key,
 * start over, and restore from a backup file or Google Drive.
 *
 * Passwords and the recovery key live only in this component's state and
 * are cleared as soon as they have been used.
 */
import { useState, type FormEvent, type ReactNode } from "react";
import { api, type DriveFile, type InterruptedSwap } from "@/bridge";
import { firstRunUnfinished, writeFirstRunFamily } from "@/data/records";
import { cx, FormCheckScope, Logo, openFileDialog, useCheckedSave, useToast, failureText } from "@/ui";
import { DriveRestoreMode } from "./DriveRestoreMode";
import { FamilyStep, lastWord, PasswordStep, RecoveryKeyStep, type Person } from "./FirstRunMode";
import { LockSidePanel } from "./LockSidePanel";
import { Assurance, SETUP_STEPS, type LockForm, type LockMode } from "./lockParts";
import { RecoveryMode } from "./RecoveryMode";
import { RestoreMode } from "./RestoreMode";
import { START_OVER, StartOverMode } from "./StartOverMode";
import { UnlockMode } from "./UnlockMode";

export const MIN_PASSWORD = 8;
const RESTORED_TOAST = "Backup restored. Unlock it with the password it was made with.";

export function LockScreen({
  exists,
  interrupted = null,
  onUnlocked,
}: {
  exists: boolean;
  /** Told once: a restore, reset or start over that this start finished (or undid). */
  interrupted?: InterruptedSwap | null;
  onUnlocked: () => unknown;
}) {
  const toast = useToast();
  const [existedAtOpen] = useState(exists);
  const [interruptedNotice, setInterruptedNotice] = useState(interrupted);
  const [mode, setModeState] = useState<LockMode>(exists ? "unlock" : "create");
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const [recoveryKeyInput, setRecoveryKeyInput] = useState("");
  const [recoveryKeyShown, setRecoveryKeyShown] = useState("");
  const [saved, setSaved] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [confirmText, setConfirmText] = useState("");
  const [setAsideFolder, setSetAsideFolder] = useState("");
  const [resumed, setResumed] = useState(false);
  const [familyName, setFamilyName] = useState("");
  const [people, setPeople] = useState<Person[]>([{ name: "", relation: "Self" }]);
  const [driveFiles, setDriveFiles] = useState<DriveFile[] | null>(null);
  const [restoringId, setRestoringId] = useState<string | null>(null);

  // The first card comes with the screen itself; only a card that replaces another eases in.
  const [replaced, setReplaced] = useState(false);
  const setMode = (next: LockMode) => {
    setError("");
    if (next !== mode) setReplaced(true);
    setModeState(next);
  };

  /** Runs one action: busy while it runs, any failure becomes the error line. */
  const run = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setError("");
    try {
      await action();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  // A restore keeps an earlier remembered folder; otherwise it shows the
  // replaced ledger's folder only when there was a ledger to replace.
  const afterRestore = (folder: string) => {
    setInterruptedNotice(null);
    setSetAsideFolder((earlier) => earlier || (existedAtOpen ? folder : ""));
    setPassword("");
    toast(RESTORED_TOAST);
    setMode("unlock");
  };

  const restoreFromFile = () =>
    run(async () => {
      const path = await openFileDialog({
        multiple: false,
        filters: [{ name: "Brisvale backup", extensions: ["zip"] }],
      });
      if (!path) return;
      afterRestore(await api.restoreLocal(path));
    });

  const signInToDrive = () =>
    run(async () => {
      await api.driveConnect();
      setDriveFiles(await api.driveList());
    });

  const restoreFromDrive = (file: DriveFile) =>
    run(async () => {
      setRestoringId(file.id);
      try {
        afterRestore(await api.driveRestore(file.id));
      } finally {
        setRestoringId(null);
      }
    });

  /**
   * A ledger just opened whose first run never reached the family step is not an ordinary one:
   * it is set aside as it is (nothing in it is lost), a new ledger is made with the same password,
   * and the setup goes on from its new recovery key. True when that happened.
   */
  const resumeCutShortSetup = async (pw: string) => {
    if (!(await firstRunUnfinished())) return false;
    setSetAsideFolder(await api.startOver());
    setInterruptedNotice(null);
    setResumed(true);
    setPassword("");
    setRepeat("");
    // Should making the new ledger fail, the person is left where a ledger is made.
    setMode("create");
    setRecoveryKeyShown(await api.create(pw));
    setSaved(false);
    setMode("recovery-key");
    return true;
  };

  const submitFamily = async () => {
    const kept = people.map((p) => ({ ...p, name: p.name.trim() })).filter((p) => p.name !== "");
    if (people[0].name.trim() === "") {
      setError("Start with your own name");
      return;
    }
    const name = familyName.trim() || `${lastWord(kept[0].name)} Family`;
    await writeFirstRunFamily(name, kept);
    await onUnlocked();
  };
  // A name box showing an error (too long) keeps the family from being written.
  const family = useCheckedSave(() => run(submitFamily));

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    switch (mode) {
      case "unlock":
        return run(async () => {
          await api.unlock(password);
          if (await resumeCutShortSetup(password)) return;
          setPassword("");
          await onUnlocked();
        });
      case "recover":
        if (password !== repeat) return setError("The two passwords don't match");
        return run(async () => {
          await api.recover(recoveryKeyInput, password);
          setRecoveryKeyInput("");
          if (await resumeCutShortSetup(password)) return;
          setPassword("");
          setRepeat("");
          toast("Password reset. Your ledger is unlocked.");
          await onUnlocked();
        });
      case "start-over":
        if (confirmText.trim().toUpperCase() !== START_OVER) return setError("Type START OVER to confirm");
        return run(async () => {
          setSetAsideFolder(await api.startOver());
          setInterruptedNotice(null);
          setPassword("");
          setRepeat("");
          setMode("create");
        });
      case "create":
        if (password.length < MIN_PASSWORD) return setError("Use at least 8 characters");
        if (password !== repeat) return setError("The two passwords don't match");
        return run(async () => {
          setRecoveryKeyShown(await api.create(password));
          setPassword("");
          setRepeat("");
          setMode("recovery-key");
        });
      case "family":
        return family.save();
      default:
        return;
    }
  };

  const stepIndex = SETUP_STEPS.findIndex((s) => s.mode === mode);
  const inSetup = stepIndex >= 0;

  const form: LockForm = {
    exists,
    existedAtOpen,
    setMode,
    busy,
    error,
    password,
    setPassword,
    repeat,
    setRepeat,
    recoveryKeyInput,
    setRecoveryKeyInput,
    recoveryKeyShown,
    setRecoveryKeyShown,
    saved,
    setSaved,
    confirmText,
    setConfirmText,
    setAsideFolder,
    resumed,
    interruptedNotice,
    driveFiles,
    restoringId,
    restoreFromFile,
    signInToDrive,
    restoreFromDrive,
  };

  let card: ReactNode;
  switch (mode) {
    case "unlock":
      card = <UnlockMode {...form} />;
      break;

    case "restore":
      card = <RestoreMode {...form} />;
      break;

    case "drive":
      card = <DriveRestoreMode {...form} />;
      break;

    case "recover":
      card = <RecoveryMode {...form} />;
      break;

    case "start-over":
      card = <StartOverMode {...form} />;
      break;

    case "create":
      card = <PasswordStep {...form} />;
      break;

    case "recovery-key":
      card = <RecoveryKeyStep {...form} />;
      break;

    case "family":
      card = (
        <FormCheckScope scope={family.scope}>
          <FamilyStep
            familyName={familyName}
            setFamilyName={setFamilyName}
            people={people}
            setPeople={setPeople}
            error={error}
            busy={busy}
          />
        </FormCheckScope>
      );
      break;
  }

  return (
    <div className="flex min-h-screen bg-bg">
      <LockSidePanel inSetup={inSetup} stepIndex={stepIndex} />

      <main className="flex flex-1 flex-col items-center justify-center px-6 py-10">
        <div className="mb-8 lg:hidden">
          <Logo height={26} />
        </div>
        <form
          onSubmit={submit}
          noValidate
          className={cx(replaced && "enter", "w-full max-w-[440px] rounded-lg border border-border bg-surface p-8 shadow-sm")}
          key={mode}
        >
          {inSetup && (
            <div className="label-caps mb-2">
              Step {stepIndex + 1} of {SETUP_STEPS.length}
            </div>
          )}
          {card}
        </form>
        <Assurance className="mt-6 text-muted lg:hidden" />
      </main>
    </div>
  );
}
