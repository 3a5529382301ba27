/**
 * What every mode of the lock screen shares: the form state the shell owns and
 * the small pieces each card is drawn with.
 */
import { ShieldCheck } from "lucide-react";
import { Fragment, type ReactNode } from "react";
import type { DriveFile, InterruptedSwap } from "@/bridge";
import { cx, Field, TextInput } from "@/ui";

export type LockMode = "unlock" | "create" | "recovery-key" | "family" | "recover" | "start-over" | "restore" | "drive";

export const SETUP_STEPS: ReadonlyArray<{ mode: LockMode; label: string; line: string }> = [
  { mode: "create", label: "Master password", line: "Encrypts everything on this computer" },
  { mode: "recovery-key", label: "Recovery key", line: "The only way back if the password is lost" },
  { mode: "family", label: "Your family", line: "Whose money the ledger tracks" },
];

/** The shell owns the state; a mode only draws its card and calls back. */
export interface LockForm {
  exists: boolean;
  existedAtOpen: boolean;
  setMode: (next: LockMode) => void;
  busy: boolean;
  error: string;
  password: string;
  setPassword: (v: string) => void;
  repeat: string;
  setRepeat: (v: string) => void;
  recoveryKeyInput: string;
  setRecoveryKeyInput: (v: string) => void;
  recoveryKeyShown: string;
  setRecoveryKeyShown: (v: string) => void;
  saved: boolean;
  setSaved: (v: boolean) => void;
  confirmText: string;
  setConfirmText: (v: string) => void;
  setAsideFolder: string;
  /** The first run was cut short before: the setup starts again on a new, empty ledger. */
  resumed: boolean;
  interruptedNotice: InterruptedSwap | null;
  driveFiles: DriveFile[] | null;
  restoringId: string | null;
  restoreFromFile: () => Promise<void>;
  signInToDrive: () => Promise<void>;
  restoreFromDrive: (file: DriveFile) => Promise<void>;
}

export function Screen({ heading, lead, children }: { heading: string; lead?: string; children?: ReactNode }) {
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

export function Note({ children }: { children: ReactNode }) {
  return <p className="rounded-md bg-soft px-3.5 py-2.5 text-[13px] text-ink-2">{children}</p>;
}

const CUT_SHORT: Record<InterruptedSwap["op"], string> = {
  restore: "Restoring a backup was cut short the last time Brisvale ran",
  reset: "Resetting your ledger was cut short the last time Brisvale ran",
  start_over: "Setting your ledger aside was cut short the last time Brisvale ran",
};

/** What became of a restore, reset or start over that a crash or power cut interrupted. */
export function InterruptedNote({ swap }: { swap: InterruptedSwap }) {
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
      {swap.aside && <SetAside path={swap.aside} replaced={restored ? "the restored one" : "any new ledger there"} />}
    </Note>
  );
}

/** The data folder a set-aside folder lies in: set-aside folders are "backups/<name>" inside it. */
export function dataFolderOf(aside: string): string | null {
  const m = /^(.+?)[\\/]+backups[\\/]+[^\\/]+[\\/]*$/.exec(aside);
  return m ? m[1] : null;
}

/**
 * A set-aside folder and how to have its ledger back. No screen moves a ledger back, so the
 * note says where its files go.
 */
export function SetAside({ path, replaced }: { path: string; replaced: string }) {
  const home = dataFolderOf(path);
  return (
    <>
      <Folder path={path} />. To use it again, quit Brisvale and move the files in that folder back into{" "}
      {home ? <Folder path={home} /> : "Brisvale's data folder"}, in place of {replaced}.
    </>
  );
}

/** A new password typed twice; the error (a refusal or a mismatch) shows under the second box. */
export function NewPasswordFields({
  label,
  repeatLabel,
  hint,
  autoFocus,
  password,
  setPassword,
  repeat,
  setRepeat,
  error,
}: Pick<LockForm, "password" | "setPassword" | "repeat" | "setRepeat" | "error"> & {
  label: string;
  repeatLabel: string;
  hint?: string;
  autoFocus?: boolean;
}) {
  return (
    <>
      <Field label={label} hint={hint}>
        <TextInput
          type="password"
          autoFocus={autoFocus}
          autoComplete="new-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
      </Field>
      <Field label={repeatLabel} error={error}>
        <TextInput type="password" autoComplete="new-password" value={repeat} onChange={(e) => setRepeat(e.target.value)} />
      </Field>
    </>
  );
}

/** A folder's path that a line breaks only after a separator, never inside a folder's name. */
export function Folder({ path }: { path: string }) {
  const parts = path.split(/(?<=[\\/])/);
  return (
    <code className="font-mono text-[12px] text-ink">
      {parts.map((p, i) => (
        <Fragment key={i}>
          <span className="whitespace-nowrap">{p}</span>
          {i < parts.length - 1 && <wbr />}
        </Fragment>
      ))}
    </code>
  );
}

export function Bullets({ items }: { items: string[] }) {
  return (
    <ul className="flex list-disc flex-col gap-1.5 pl-5 text-[13px] text-ink-2 marker:text-faint">
      {items.map((i) => (
        <li key={i}>{i}</li>
      ))}
    </ul>
  );
}

export function ErrorLine({ error }: { error: string }) {
  if (!error) return null;
  return (
    <p role="alert" className="rounded-md bg-loss-soft px-3.5 py-2.5 text-[13px] text-loss">
      {error}
    </p>
  );
}

export function Assurance({ className }: { className?: string }) {
  return (
    <p className={cx("flex items-center gap-2 text-[12px]", className)}>
      <ShieldCheck className="size-3.5" aria-hidden /> AES-256 encrypted · nothing leaves this device unencrypted
    </p>
  );
}
