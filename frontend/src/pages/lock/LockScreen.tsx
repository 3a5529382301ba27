/**
 * The one screen shown while the vault is locked or absent: first run
 * (password, recovery key, family), unlock, reset with the recovery key,
 * start over, and restore from a backup file or Google Drive.
 *
 * Passwords and the recovery key live only in this component's state and
 * are cleared as soon as they have been used.
 */
import {
  ArrowLeft,
  Check,
  CloudDownload,
  FileArchive,
  KeyRound,
  Lock,
  Plus,
  Printer,
  ShieldCheck,
  Users,
  X,
} from "lucide-react";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { api, errorText, type DriveFile, type InterruptedSwap } from "@/bridge";
import { MEMBER_COLORS, writeFirstRunFamily } from "@/data/records";
import { RELATIONS } from "@/engines/relations";
import {
  Avatar,
  Button,
  cx,
  DriveBackupsTable,
  Field,
  Logo,
  openFileDialog,
  Select,
  TextInput,
  useToast,
} from "@/ui";

export type LockMode = "unlock" | "create" | "recovery-key" | "family" | "recover" | "start-over" | "restore" | "drive";

export const SETUP_STEPS: ReadonlyArray<{ mode: LockMode; label: string; line: string }> = [
  { mode: "create", label: "Master password", line: "Encrypts everything on this computer" },
  { mode: "recovery-key", label: "Recovery key", line: "The only way back if the password is lost" },
  { mode: "family", label: "Your family", line: "Whose money the ledger tracks" },
];

export const MIN_PASSWORD = 8;
const START_OVER = "START OVER";
const RESTORED_TOAST = "Backup restored. Unlock it with the password it was made with.";

interface Person {
  name: string;
  relation: string;
}

const lastWord = (name: string) => name.trim().split(/\s+/).pop() ?? "";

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
  const [familyName, setFamilyName] = useState("");
  const [people, setPeople] = useState<Person[]>([{ name: "", relation: "Self" }]);
  const [driveFiles, setDriveFiles] = useState<DriveFile[] | null>(null);
  const [restoringId, setRestoringId] = useState<string | null>(null);

  const setMode = (next: LockMode) => {
    setError("");
    setModeState(next);
  };

  /** Runs one action: busy while it runs, any failure becomes the error line. */
  const run = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setError("");
    try {
      await action();
    } catch (e) {
      setError(errorText(e));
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

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    switch (mode) {
      case "unlock":
        return run(async () => {
          await api.unlock(password);
          setPassword("");
          await onUnlocked();
        });
      case "recover":
        if (password !== repeat) return setError("The two passwords don't match");
        return run(async () => {
          await api.recover(recoveryKeyInput, password);
          setPassword("");
          setRepeat("");
          setRecoveryKeyInput("");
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
        return run(submitFamily);
      default:
        return;
    }
  };

  const stepIndex = SETUP_STEPS.findIndex((s) => s.mode === mode);
  const inSetup = stepIndex >= 0;

  let card: ReactNode;
  switch (mode) {
    case "unlock":
      card = (
        <Screen heading="Welcome back" lead="Enter your master password to unlock the family ledger.">
          {interruptedNotice && <InterruptedNote swap={interruptedNotice} />}
          {setAsideFolder && (
            <Note>
              Backup restored. Use the password it was made with. The ledger it replaced is kept, still locked, in{" "}
              <Folder path={setAsideFolder} />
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
      break;

    case "restore":
      card = (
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
      break;

    case "drive":
      card = (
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
      break;

    case "recover":
      card = (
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
          <Field label="New password">
            <TextInput
              type="password"
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </Field>
          <Field label="Repeat new password" error={error}>
            <TextInput type="password" autoComplete="new-password" value={repeat} onChange={(e) => setRepeat(e.target.value)} />
          </Field>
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
      break;

    case "start-over":
      card = (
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
      break;

    case "create":
      card = (
        <Screen
          heading="Set up your family ledger"
          lead="Everything is encrypted on this computer with your master password. Nobody, including us, can read it without the password."
        >
          {interruptedNotice && <InterruptedNote swap={interruptedNotice} />}
          {setAsideFolder && (
            <Note>
              Your old ledger is kept, still locked, in <Folder path={setAsideFolder} />
            </Note>
          )}
          <Field label="Master password" hint="At least 8 characters. A short sentence works well.">
            <TextInput
              type="password"
              autoFocus
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </Field>
          <Field label="Repeat password" error={error}>
            <TextInput type="password" autoComplete="new-password" value={repeat} onChange={(e) => setRepeat(e.target.value)} />
          </Field>
          <Button type="submit" variant="primary" loading={busy} className="w-full">
            Create encrypted ledger
          </Button>
          <div className="flex flex-col gap-2 border-t border-line pt-4">
            <span className="text-[13px] text-muted">Already have a ledger?</span>
            <div className="flex flex-wrap gap-2">
              <Button variant="outline" size="sm" onClick={() => setMode("drive")}>
                <CloudDownload className="size-4" aria-hidden /> Restore from Google Drive
              </Button>
              <Button variant="outline" size="sm" onClick={restoreFromFile}>
                <FileArchive className="size-4" aria-hidden /> Restore from a backup file
              </Button>
            </div>
          </div>
        </Screen>
      );
      break;

    case "recovery-key":
      card = (
        <Screen
          heading="Save your recovery key"
          lead="If you forget your password, this key is the only way back in. Print it or write it down and keep it with your important papers."
        >
          <output
            data-testid="recovery-key"
            className="block rounded-md border border-border bg-sunken px-4 py-5 text-center font-mono text-lg font-medium tracking-wide break-all text-ink select-all"
          >
            {recoveryKeyShown}
          </output>
          <label className="flex cursor-pointer items-center gap-2.5 text-ink-2">
            <input
              type="checkbox"
              checked={saved}
              onChange={(e) => setSaved(e.target.checked)}
              className="size-4 accent-[var(--primary)]"
            />
            <span>I've saved my recovery key somewhere safe</span>
          </label>
          <div className="flex items-center justify-between gap-2">
            <Button variant="outline" className="no-print" onClick={() => window.print()}>
              <Printer className="size-4" aria-hidden /> Print
            </Button>
            <Button
              variant="primary"
              disabled={!saved}
              onClick={() => {
                setRecoveryKeyShown("");
                setMode("family");
              }}
            >
              Continue
            </Button>
          </div>
        </Screen>
      );
      break;

    case "family":
      card = (
        <FamilyStep
          familyName={familyName}
          setFamilyName={setFamilyName}
          people={people}
          setPeople={setPeople}
          error={error}
          busy={busy}
        />
      );
      break;
  }

  return (
    <div className="flex min-h-screen bg-bg">
      <aside className="no-print hidden w-[420px] shrink-0 flex-col justify-between bg-side p-10 text-side-ink lg:flex">
        <div>
          <Logo tone="reverse" height={26} />
          <h1 className="mt-16 text-[28px] leading-tight font-semibold tracking-tight">
            A clearer view of your family's wealth.
          </h1>
          <p className="mt-3 text-side-muted">
            Investments, deposits, property, loans and the papers that go with them, in one private ledger.
          </p>
          {inSetup ? (
            <div className="mt-10">
              <div className="label-caps text-side-muted!">Setting up</div>
              <ol className="mt-3 flex flex-col gap-1">
                {SETUP_STEPS.map((s, i) => {
                  const done = i < stepIndex;
                  const current = i === stepIndex;
                  return (
                    <li
                      key={s.mode}
                      aria-current={current ? "step" : undefined}
                      className={cx(
                        "flex items-start gap-3 rounded-md px-3 py-2.5",
                        current && "bg-side-2",
                        !done && !current && "opacity-50",
                      )}
                    >
                      <span
                        className={cx(
                          "mt-0.5 flex size-5 shrink-0 items-center justify-center rounded-full text-[11px] font-semibold",
                          done || current ? "bg-side-active text-side-ink" : "border border-side-muted text-side-muted",
                        )}
                      >
                        {done ? <Check className="size-3" aria-label="done" /> : i + 1}
                      </span>
                      <span>
                        <span className="block font-medium">{s.label}</span>
                        <span className="block text-[13px] text-side-muted">{s.line}</span>
                      </span>
                    </li>
                  );
                })}
              </ol>
            </div>
          ) : (
            <ul className="mt-10 flex flex-col gap-4">
              {[
                [Lock, "Encrypted on this computer with your master password"],
                [KeyRound, "Documents kept in an encrypted vault, not in a folder"],
                [Users, "One ledger for the whole family, a view for each person"],
              ].map(([Icon, text]) => {
                const I = Icon as typeof Lock;
                return (
                  <li key={text as string} className="flex items-start gap-3 text-side-ink">
                    <I className="mt-0.5 size-4 shrink-0 text-side-muted" aria-hidden />
                    <span>{text as string}</span>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
        <Assurance className="text-side-muted" />
      </aside>

      <main className="flex flex-1 flex-col items-center justify-center px-6 py-10">
        <div className="mb-8 lg:hidden">
          <Logo height={26} />
        </div>
        <form
          onSubmit={submit}
          noValidate
          className="enter w-full max-w-[440px] rounded-lg border border-border bg-surface p-8 shadow-sm"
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

// ------------------------------------------------------------ small parts

function Screen({ heading, lead, children }: { heading: string; lead?: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col gap-5">
      <div>
        <h2 className="text-[22px] leading-tight font-semibold tracking-tight text-ink">{heading}</h2>
        {lead && <p className="mt-2 text-ink-2">{lead}</p>}
      </div>
      {children}
    </div>
  );
}

function Note({ children }: { children: ReactNode }) {
  return <p className="rounded-md bg-soft px-3.5 py-2.5 text-[13px] text-ink-2">{children}</p>;
}

const CUT_SHORT: Record<InterruptedSwap["op"], string> = {
  restore: "Restoring a backup was cut short the last time Brisvale ran",
  reset: "Resetting your ledger was cut short the last time Brisvale ran",
  start_over: "Setting your ledger aside was cut short the last time Brisvale ran",
};

/** What became of a restore, reset or start over that a crash or power cut interrupted. */
function InterruptedNote({ swap }: { swap: InterruptedSwap }) {
  if (!swap.finished) {
    return (
      <Note>
        {CUT_SHORT[swap.op]}, and it couldn't be finished. Your ledger is as it was before: use its own password.
      </Note>
    );
  }
  const restored = swap.op === "restore";
  return (
    <Note>
      {CUT_SHORT[swap.op]}. It has now been finished.
      {restored && " This is the restored backup: use the password it was made with."}
      {swap.aside &&
        (restored ? " The ledger it replaced is kept, still locked, in " : " Your old ledger is kept, still locked, in ")}
      {swap.aside && <Folder path={swap.aside} />}
    </Note>
  );
}

function Folder({ path }: { path: string }) {
  return <code className="font-mono text-[12px] break-all text-ink">{path}</code>;
}

function Bullets({ items }: { items: string[] }) {
  return (
    <ul className="flex list-disc flex-col gap-1.5 pl-5 text-[13px] text-ink-2 marker:text-faint">
      {items.map((i) => (
        <li key={i}>{i}</li>
      ))}
    </ul>
  );
}

function ErrorLine({ error }: { error: string }) {
  if (!error) return null;
  return (
    <p role="alert" className="rounded-md bg-loss-soft px-3.5 py-2.5 text-[13px] text-loss">
      {error}
    </p>
  );
}

function Assurance({ className }: { className?: string }) {
  return (
    <p className={cx("flex items-center gap-2 text-[12px]", className)}>
      <ShieldCheck className="size-3.5" aria-hidden /> AES-256 encrypted · nothing leaves this device unencrypted
    </p>
  );
}

function FamilyStep({
  familyName,
  setFamilyName,
  people,
  setPeople,
  error,
  busy,
}: {
  familyName: string;
  setFamilyName: (v: string) => void;
  people: Person[];
  setPeople: (update: (p: Person[]) => Person[]) => void;
  error: string;
  busy: boolean;
}) {
  const newest = useRef<HTMLInputElement>(null);
  const [added, setAdded] = useState(0);
  useEffect(() => {
    if (added > 0) newest.current?.focus();
  }, [added]);

  const named = people.filter((p) => p.name.trim() !== "").length;
  const surname = lastWord(people[0].name) || "Sharma";
  const update = (i: number, patch: Partial<Person>) =>
    setPeople((list) => list.map((p, j) => (j === i ? { ...p, ...patch } : p)));

  return (
    <Screen
      heading="Who's in the family?"
      lead="Start with yourself, then add the people whose money you look after. Each holding belongs to one of them, or is joint."
    >
      <Field label="Family name" hint="Shown on the dashboard and the emergency sheet">
        <TextInput value={familyName} placeholder={`${surname} Family`} onChange={(e) => setFamilyName(e.target.value)} />
      </Field>
      <div>
        <div className="mb-2 flex items-baseline justify-between">
          <span className="text-[13px] font-medium text-ink-2">People</span>
          <span className="text-[13px] text-muted">{named} added</span>
        </div>
        <ul className="flex flex-col gap-2">
          {people.map((p, i) => {
            const first = i === 0;
            return (
              <li key={i} className="flex items-center gap-2">
                <Avatar name={p.name.trim() || "?"} color={MEMBER_COLORS[i % MEMBER_COLORS.length]} size={28} />
                <TextInput
                  ref={i === people.length - 1 ? newest : undefined}
                  aria-label={first ? "Your name" : `Person ${i + 1} name`}
                  placeholder={first ? "Your full name" : "Name"}
                  autoFocus={first}
                  value={p.name}
                  onChange={(e) => update(i, { name: e.target.value })}
                  className="flex-1"
                />
                <div className="w-[128px] shrink-0">
                  <Select
                    aria-label={first ? "Your relation" : `Person ${i + 1} relation`}
                    value={p.relation}
                    onChange={(e) => update(i, { relation: e.target.value })}
                  >
                    {RELATIONS.map((r) => (
                      <option key={r} value={r}>
                        {r}
                      </option>
                    ))}
                  </Select>
                </div>
                <div className="flex w-9 shrink-0 justify-center">
                  {first ? (
                    <span title="That's you" className="text-[12px] font-medium text-muted">
                      You
                    </span>
                  ) : (
                    <button
                      type="button"
                      aria-label={`Remove ${p.name.trim() || "this person"}`}
                      onClick={() => setPeople((list) => list.filter((_, j) => j !== i))}
                      className="rounded-sm p-1.5 text-muted hover:bg-loss-soft hover:text-loss"
                    >
                      <X className="size-4" aria-hidden />
                    </button>
                  )}
                </div>
              </li>
            );
          })}
        </ul>
        <Button
          variant="ghost"
          size="sm"
          className="mt-2"
          onClick={() => {
            setPeople((list) => [...list, { name: "", relation: list.length === 1 ? "Spouse" : "Son" }]);
            setAdded((n) => n + 1);
          }}
        >
          <Plus className="size-4" aria-hidden /> Add another person
        </Button>
      </div>
      <p className="text-[13px] text-muted">Date of birth, PAN and tax residency can be added later from Family members.</p>
      <ErrorLine error={error} />
      <Button type="submit" variant="primary" loading={busy} className="w-full">
        Open my ledger
      </Button>
    </Screen>
  );
}
