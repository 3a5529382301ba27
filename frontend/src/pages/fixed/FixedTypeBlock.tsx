/** One type's block on the fixed-income page: its heading figures, actions and table. */
import { useNavigate } from "react-router";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { inr } from "@/engines/money";
import { Button, SectionCard } from "@/ui";
import { HoldingsTable } from "@/pages/assets/HoldingsTable";
import { fixedColumns, FixedNameCell } from "./fixedColumns";
import type { FixedRow } from "./fixedRow";
import { FIXED_BLOCKS } from "./fixedTypes";

const GROUPS = {
  deposit: [
    { value: "institution", label: "Bank" },
    { value: "year", label: "Maturity year" },
  ],
  balance: [{ value: "institution", label: "Held with" }],
  cash: [{ value: "institution", label: "Bank" }],
};

export function FixedTypeBlock({
  type,
  rows,
  members,
  wholeFamily,
  month,
  onMonth,
  onAdd,
}: {
  type: string;
  rows: FixedRow[];
  members: ReadonlyArray<{ id: number; name: string; color?: string | null }>;
  wholeFamily: boolean;
  month: string | null;
  onMonth: (m: string | null) => void;
  onAdd: () => void;
}) {
  const navigate = useNavigate();
  const block = FIXED_BLOCKS[type];
  const t = ASSET_TYPE_BY_KEY[type];
  const kind = rows[0]?.kind ?? "deposit";
  const open = rows.filter((r) => !r.closed);
  const value = open.reduce((s, r) => s + r.value, 0);
  const invested = open.reduce((s, r) => s + r.invested, 0);
  const stats = [{ label: kind === "balance" ? "estimated today" : kind === "apy" ? "paid so far" : "value today", value: inr(value) }];
  if (kind !== "cash" && kind !== "apy" && Math.round(invested) !== Math.round(value)) {
    stats.push({ label: kind === "balance" ? "contributed" : kind === "annuity" ? "paid" : "invested", value: inr(invested) });
  }
  const deposit = kind === "deposit";
  return (
    <SectionCard
      id={`fixed-${type}`}
      title={block.title}
      sub={block.sub}
      stats={stats}
      action={
        <div className="flex gap-2">
          {type === "nps" && <Button onClick={() => navigate("/import?for=nps")}>Import statement</Button>}
          {type === "fd" && <Button onClick={() => navigate("/import?for=fd")}>Import from bank file</Button>}
          <Button onClick={onAdd}>Add {t.noun}</Button>
        </div>
      }
    >
      <HoldingsTable
        rows={rows}
        columns={fixedColumns(kind, type)}
        members={members}
        wholeFamily={wholeFamily}
        noun={block.nouns}
        nameCell={(r) => <FixedNameCell row={r} />}
        onOpen={(r) => navigate(`/fixed/${r.id}`)}
        defaultSort={deposit ? { key: "due", desc: false } : { key: "value", desc: true }}
        groupOptions={GROUPS[kind as keyof typeof GROUPS] ?? []}
        hasDue={deposit}
        closedLabel={type === "fd" || type === "small_saving" ? "Redeemed" : (t.close?.done ?? "Closed")}
        month={deposit ? month : null}
        onMonth={deposit ? onMonth : undefined}
      />
    </SectionCard>
  );
}
