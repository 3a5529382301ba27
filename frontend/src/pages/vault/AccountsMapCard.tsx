/** Every account the family holds, grouped, so the printed letter comes with a map of them. */
import type { MemberRow } from "@/data/records";
import { insuranceCover, manualOf, openPositionsByValue, shortInstrumentName } from "@/engines/familyReport";
import { inrShort } from "@/engines/money";
import type { ManualRow, PortfolioModel } from "@/engines/portfolio";
import { Card, Loading } from "@/ui";

const GROUPS = [
  { key: "fixed", title: "Deposits & savings" },
  { key: "property", title: "Property & gold" },
  { key: "insurance", title: "Insurance" },
  { key: "loan", title: "Loans" },
] as const;

function Group({ title, rows }: { title: string; rows: Array<{ key: string; name: string; line: string; value: string }> }) {
  return (
    <div>
      <h3 className="label-caps mb-1.5">{title}</h3>
      <ul className="flex flex-col divide-y divide-line">
        {rows.map((r) => (
          <li key={r.key} className="flex items-start justify-between gap-3 py-1.5 text-[13px]">
            <span className="min-w-0">
              <span className="block text-ink">{r.name}</span>
              {r.line && <span className="block text-muted">{r.line}</span>}
            </span>
            <span className="num shrink-0 text-ink">{r.value}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function AccountsMapCard({
  model,
  members,
  family,
}: {
  model: PortfolioModel | undefined;
  members: ReadonlyArray<MemberRow>;
  family: string;
}) {
  const owner = (id: number | null) => members.find((m) => m.id === id)?.name ?? "Family";
  const manualRow = (r: ManualRow, insurance: boolean) => ({
    key: String(r.asset.id),
    name: r.asset.name,
    line: [r.asset.institution, owner(r.asset.member_id), r.asset.nominee?.trim() ? `nominee ${r.asset.nominee.trim()}` : null]
      .filter(Boolean)
      .join(" · "),
    value: inrShort(insurance ? insuranceCover(r.data) : r.value),
  });
  return (
    <Card title="What we own · auto-generated" pad>
      <p className="mb-4 text-[13px] text-muted">
        Printed with the letter, so the family has a map of every account, its institution and nominee.
      </p>
      {!model ? (
        <Loading />
      ) : (
        <div className="flex flex-col gap-5">
          <Group
            title="Investments"
            rows={openPositionsByValue(model.positions).map((p) => ({
              key: p.key,
              name: shortInstrumentName(p.instrument.name),
              line: `${owner(p.memberId)}${p.folio ? ` · Folio ${p.folio}` : ""}`,
              value: inrShort(p.value),
            }))}
          />
          {GROUPS.map((g) => {
            const rows = manualOf(model, g.key);
            return rows.length ? <Group key={g.key} title={g.title} rows={rows.map((r) => manualRow(r, g.key === "insurance"))} /> : null;
          })}
          <p className="border-t border-line pt-3 text-[13px] font-semibold text-ink">
            {family} · net worth {inrShort(model.totals.netWorth)}
          </p>
        </div>
      )}
    </Card>
  );
}
