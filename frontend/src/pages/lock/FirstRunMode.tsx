/**
 * First run, one step at a time: the master password, the recovery key to
 * keep, and the family whose money the ledger tracks.
 */
import { CloudDownload, FileArchive, Plus, Printer, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { MEMBER_COLORS } from "@/data/records";
import { RELATIONS } from "@/engines/relations";
import { Avatar, Button, Field, Select, TextInput } from "@/ui";
import { ErrorLine, InterruptedNote, NewPasswordFields, Folder, Note, Screen, SetAside, type LockForm } from "./lockParts";

export interface Person {
  name: string;
  relation: string;
}

export const lastWord = (name: string) => name.trim().split(/\s+/).pop() ?? "";

export function PasswordStep({
  setAsideFolder,
  interruptedNotice,
  password,
  setPassword,
  error,
  repeat,
  setRepeat,
  busy,
  setMode,
  restoreFromFile,
}: LockForm) {
  return (
    <Screen
      heading="Set up your family ledger"
      lead="Everything is encrypted on this computer with your master password. Nobody, including us, can read it without the password."
    >
      {interruptedNotice && <InterruptedNote swap={interruptedNotice} />}
      {setAsideFolder && (
        <Note>
          Your old ledger is kept, still locked, in <SetAside path={setAsideFolder} replaced="any new ledger there" />
        </Note>
      )}
      <NewPasswordFields
        label="Master password"
        repeatLabel="Repeat password"
        hint="At least 8 characters. A short sentence works well."
        autoFocus
        {...{ password, setPassword, repeat, setRepeat, error }}
      />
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
}

/**
 * The key kept whole in two halves of four groups: a line may break only at the middle hyphen, so
 * a key copied by hand from two lines is never split inside a group. The text is the key itself.
 */
function KeyGroups({ value }: { value: string }) {
  const groups = value.split("-");
  const half = Math.ceil(groups.length / 2);
  return (
    <>
      <span className="whitespace-nowrap">{groups.slice(0, half).join("-") + (groups.length > half ? "-" : "")}</span>
      <wbr />
      <span className="whitespace-nowrap">{groups.slice(half).join("-")}</span>
    </>
  );
}

export function RecoveryKeyStep({ recoveryKeyShown, saved, setSaved, setRecoveryKeyShown, setMode, resumed, setAsideFolder }: LockForm) {
  return (
    <Screen
      heading="Save your recovery key"
      lead="If you forget your password, this key is the only way back in. Print it or write it down and keep it with your important papers."
    >
      {resumed && (
        <Note>
          Setting up was cut short last time, so it goes on from here with a new recovery key; your password stays the same. The
          unfinished ledger was empty. It is kept, still locked, in <Folder path={setAsideFolder} />
        </Note>
      )}
      <output
        data-testid="recovery-key"
        className="block rounded-md border border-border bg-sunken px-4 py-5 text-center font-mono text-lg font-medium tracking-wide text-ink select-all"
      >
        <KeyGroups value={recoveryKeyShown} />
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
}

export function FamilyStep({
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
