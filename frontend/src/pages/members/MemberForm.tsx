/** Adding or editing one member: name, relation, birth date, PAN, residency, slab and colour. */
import { useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { MEMBER_COLORS, saveMember, type MemberRow } from "@/data/records";
import { panInput, panValid } from "@/engines/members";
import { RELATIONS } from "@/engines/relations";
import { avatarStyle, cx, DateInput, Field, FormDialog, Select, TextInput, failureText } from "@/ui";

export const RESIDENCY_OPTIONS = [
  { value: "resident", label: "Resident Indian" },
  { value: "nri", label: "Non-resident Indian (NRI)" },
  { value: "oci", label: "OCI / foreign citizen" },
] as const;

const SLABS = [0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3];

/** `member` is the one being edited; without it a new member is added. */
export function MemberForm({
  member,
  memberCount,
  onClose,
}: {
  member: MemberRow | null;
  memberCount: number;
  onClose: () => void;
}) {
  const invalidateAll = useInvalidateAll();
  const [name, setName] = useState(member?.name ?? "");
  const [relation, setRelation] = useState<string | null>(member ? member.relation : "Spouse");
  const [dob, setDob] = useState(member?.dob ?? "");
  const [pan, setPan] = useState(member?.pan ?? "");
  const [residency, setResidency] = useState(member?.residency || "resident");
  const [slab, setSlab] = useState<number | null>(member?.tax_slab ?? null);
  const [color, setColor] = useState<string | null>(member ? member.color : MEMBER_COLORS[memberCount % MEMBER_COLORS.length]);
  const [errors, setErrors] = useState<{ name?: string; pan?: string; form?: string }>({});
  const [saving, setSaving] = useState(false);

  const save = async () => {
    const trimmed = name.trim();
    if (!trimmed) return setErrors({ name: "Enter their name" });
    if (pan && !panValid(pan)) return setErrors({ pan: "PAN looks wrong (format ABCDE1234F)" });
    setErrors({});
    setSaving(true);
    try {
      await saveMember({
        id: member?.id,
        name: trimmed,
        relation,
        dob: dob || null,
        pan: pan || null,
        color,
        residency,
        tax_slab: slab,
      });
      setSaving(false);
      onClose();
      void invalidateAll();
    } catch (e) {
      setSaving(false);
      setErrors({ form: failureText(e) });
    }
  };

  return (
    <FormDialog
      title={member ? `Edit ${member.name}` : "Add family member"}
      busy={saving}
      error={errors.form}
      saveLabel={member ? "Save changes" : "Add member"}
      onSave={() => void save()}
      onClose={onClose}
    >
      <form
        className="grid gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <Field label="Full name" error={errors.name}>
          <TextInput
            autoFocus
            value={name}
            onChange={(e) => {
              setName(e.target.value);
              setErrors((er) => ({ ...er, name: undefined }));
            }}
          />
        </Field>
        <div className="grid grid-cols-2 gap-4">
          <Field label="Relation">
            <Select value={relation ?? "Other"} onChange={(e) => setRelation(e.target.value)}>
              {RELATIONS.map((r) => (
                <option key={r} value={r}>
                  {r}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Date of birth" optional>
            <DateInput value={dob} kind="happened" maxError="A birth date can't be in the future" onChange={setDob} />
          </Field>
        </div>
        <Field label="PAN" optional hint="Used to match CAS statements" error={errors.pan}>
          <TextInput
            value={pan}
            maxLength={10}
            autoCapitalize="characters"
            spellCheck={false}
            className="font-mono uppercase"
            onChange={(e) => {
              setPan(panInput(e.target.value));
              setErrors((er) => ({ ...er, pan: undefined }));
            }}
          />
        </Field>
        <Field label="Tax residency" hint="NRIs hold NRE / NRO accounts, not resident ones">
          <Select value={residency} onChange={(e) => setResidency(e.target.value)}>
            {RESIDENCY_OPTIONS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Income-tax slab" hint="Your top rate. Used for debt-fund and other slab-rate gains">
          <Select value={slab === null ? "" : String(slab)} onChange={(e) => setSlab(e.target.value === "" ? null : Number(e.target.value))}>
            <option value="">Not set · work it out from income</option>
            {SLABS.map((s) => (
              <option key={s} value={String(s)}>
                {Math.round(s * 100)}%
              </option>
            ))}
          </Select>
        </Field>
        <div className="flex flex-col gap-1.5">
          <span className="text-[13px] font-medium text-ink-2" id="member-colour">
            Colour
          </span>
          <div role="radiogroup" aria-labelledby="member-colour" className="flex gap-2">
            {MEMBER_COLORS.map((c) => (
              <button
                key={c}
                type="button"
                role="radio"
                aria-checked={color === c}
                aria-label={c}
                onClick={() => setColor(c)}
                className={cx("avatar size-7 rounded-full", color === c && "ring-2 ring-primary ring-offset-2 ring-offset-surface")}
                style={avatarStyle(c)}
              />
            ))}
          </div>
        </div>
        <button type="submit" hidden />
      </form>
    </FormDialog>
  );
}
