/** Whose view the application shows: the whole family or one member. */
import { Check, ChevronsUpDown } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import type { MemberRow } from "@/data/records";
import { Avatar, cx } from "@/ui";
import { useApp, useMembers } from "@/state/AppContext";
import { count } from "@/engines/plural";

export function MemberPicker() {
  const { memberId, setMemberId } = useApp();
  const loaded = useMembers().data;
  const members = loaded ?? [];
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const current = memberId === null ? undefined : members.find((m) => m.id === memberId);

  // A member deleted (here or before a restore) while their view was shown: back to the family.
  const gone = memberId !== null && loaded !== undefined && !loaded.some((m) => m.id === memberId);
  useEffect(() => {
    if (gone) setMemberId(null);
  }, [gone, setMemberId]);

  useEffect(() => {
    if (!open) return;
    const outside = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    const escape = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        setOpen(false);
        trigger.current?.focus();
      }
    };
    document.addEventListener("mousedown", outside);
    document.addEventListener("keydown", escape);
    box.current?.querySelector<HTMLElement>("[role=menuitemradio][aria-checked=true]")?.focus();
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [open]);

  const choose = (id: number | null) => {
    setMemberId(id);
    setOpen(false);
  };

  return (
    <div ref={box} className="relative">
      <button
        ref={trigger}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        data-testid="member-picker"
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-2.5 rounded-md bg-side-2 px-2.5 py-2 text-left hover:bg-side-active"
      >
        {current ? <Avatar name={current.name} color={current.color} size={26} /> : <FamilyAvatars members={members} />}
        <span className="min-w-0 flex-1">
          <span className="block truncate text-[13.5px] font-semibold text-side-ink">{current ? current.name : "Whole family"}</span>
          <span className="block truncate text-[12px] text-side-muted">
            {current ? current.relation || "Member" : count(members.length, "member")}
          </span>
        </span>
        <ChevronsUpDown aria-hidden className="size-4 shrink-0 text-side-muted" />
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Whose view"
          className="enter absolute inset-x-0 top-full z-30 mt-1 rounded-md border border-border bg-elevated py-1 text-ink shadow-lg"
        >
          <Choice checked={memberId === null} onPick={() => choose(null)}>
            <FamilyAvatars members={members} small />
            Whole family
          </Choice>
          {members.map((m) => (
            <Choice key={m.id} checked={memberId === m.id} onPick={() => choose(m.id)}>
              <Avatar name={m.name} color={m.color} size={20} />
              <span className="truncate" title={m.name}>
                {m.name}
              </span>
            </Choice>
          ))}
          <div role="separator" className="my-1 border-t border-line" />
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              navigate("/members");
            }}
            className="block w-full px-3 py-1.5 text-left text-[13px] text-ink-2 hover:bg-soft focus-visible:bg-soft"
          >
            Manage members…
          </button>
        </div>
      )}
    </div>
  );
}

function Choice({ checked, onPick, children }: { checked: boolean; onPick: () => void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      role="menuitemradio"
      aria-checked={checked}
      onClick={onPick}
      className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-[13px] hover:bg-soft focus-visible:bg-soft"
    >
      <span className="flex min-w-0 flex-1 items-center gap-2">{children}</span>
      <Check aria-hidden className={cx("size-4 shrink-0 text-primary", !checked && "invisible")} />
    </button>
  );
}

function FamilyAvatars({ members, small }: { members: ReadonlyArray<MemberRow>; small?: boolean }) {
  const size = small ? 20 : 26;
  const shown = members.slice(0, 3);
  if (!shown.length) return <Avatar name="·" size={size} />;
  return (
    <span className="flex shrink-0">
      {shown.map((m, i) => (
        <span key={m.id} className={cx("rounded-full ring-2 ring-side-muted/60", i > 0 && (small ? "-ml-2" : "-ml-2.5"))}>
          <Avatar name={m.name} color={m.color} size={size} />
        </span>
      ))}
    </span>
  );
}
