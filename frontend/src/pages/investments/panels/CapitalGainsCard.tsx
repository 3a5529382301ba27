/** Capital gains of one holding: the tax of selling today, lot by lot, and every past sale. */
import { useState } from "react";
import { memberYearGains, taxIfSoldToday } from "@/data/capitalGains";
import { fmtDate, fyLabel, fyOf } from "@/engines/dates";
import { TAX_CLASS_LABELS, type GainRow, type TaxClass } from "@/engines/gains";
import { fmtNum, fmtUnits, inr, inrChange } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Button, Loading, SectionCard, Segmented, SignedValue, StatList, failureText } from "@/ui";
import { OpenLotsTable } from "./OpenLotsTable";
import { RealisedTable } from "./RealisedTable";
import { TaxClassBar } from "./TaxClassBar";
import { useHoldingGains } from "./holdingGains";

const CLASS_TEXT: Readonly<Record<TaxClass, string>> = {
  equity:
    "Equity: long-term after 12 months; 20% short-term and 12.5% long-term above ₹1.25 L a year for sales from 23 Jul 2024 (15% / 10% above ₹1 L before). Bought before 1 Feb 2018: cost is the higher of what you paid and the lower of the 31 Jan 2018 value and the sale value. ",
  debt: "Debt funds bought from 1 Apr 2023 are taxed at your slab however long you hold them. Older units: long-term after 24 months at 12.5% (36 months and 20% with indexation for sales before 23 Jul 2024). ",
  other: "Gold, international and other funds: long-term after 24 months at 12.5%. Units bought Apr 2023–Mar 2025 and sold before Apr 2025 were taxed at slab. ",
  listed_other:
    "Listed gold, silver and international ETFs: for sales from 23 Jul 2024, long-term after 12 months at 12.5%, short-term at your slab. Units bought Apr 2023–Mar 2025 and sold before Apr 2025 were taxed at slab. ",
  foreign: "Foreign shares: long-term after 24 months at 12.5%, converted to rupees at each date's rate. ",
  crypto: "Crypto: 30% on gains, no set-off of losses. ",
};

type Tab = "today" | "realised";

const sumGain = (rows: ReadonlyArray<GainRow>) => rows.reduce((s, r) => s + r.gain, 0);

export function CapitalGainsCard({ position, wide }: { position: Position; wide: boolean }) {
  const data = useHoldingGains(position);
  const [tab, setTab] = useState<Tab>(position.closed ? "realised" : "today");
  const gains = data.data?.positions.find((p) => p.key === position.key);
  const slab = data.data?.slabs[position.memberId];
  if (!data.data || !gains || !slab) {
    return (
      <SectionCard title="Capital gains" wide={wide}>
        {data.isError ? (
          <div className="flex flex-wrap items-center gap-3 px-5 py-6 text-loss">
            {failureText(data.error)}
            <Button size="sm" variant="outline" onClick={() => void data.refetch()}>
              Try again
            </Button>
          </div>
        ) : (
          <Loading />
        )}
      </SectionCard>
    );
  }

  const fy = fyOf(data.data.asOf);
  const year = memberYearGains(data.data.positions, position.memberId, fy, slab.rate);
  const open = gains.open;
  const taxToday = taxIfSoldToday(year.rows, open, fy, slab.rate);
  const shortGain = sumGain(open.filter((r) => r.term === "short"));
  const longGain = sumGain(open.filter((r) => r.term === "long"));
  const next = open.filter((r) => r.longOn).sort((a, b) => (a.longOn! < b.longOn! ? -1 : 1))[0];

  return (
    <SectionCard
      title="Capital gains"
      sub={`Taxed as ${TAX_CLASS_LABELS[gains.cls].toLowerCase()} · lots sold oldest first (FIFO)`}
      wide={wide}
      action={
        <Segmented
          value={tab}
          onChange={setTab}
          options={[
            { value: "today", label: "If sold today" },
            { value: "realised", label: "Realised" },
          ]}
        />
      }
    >
      <TaxClassBar position={position} cls={gains.cls} rows={[...open, ...gains.realised]} slab={slab} />
      {tab === "today" ? (
        open.length === 0 ? (
          <p className="px-5 py-6 text-muted">Nothing held now. See Realised for past sales.</p>
        ) : (
          <div className="flex flex-col gap-3 py-3">
            <div className="px-5">
              <StatList
                items={[
                  { label: "Short-term gain", value: <SignedValue value={shortGain}>{inrChange(shortGain, true)}</SignedValue> },
                  { label: "Long-term gain", value: <SignedValue value={longGain}>{inrChange(longGain, true)}</SignedValue> },
                  { label: "Tax if sold today", value: inr(taxToday) },
                  ...(gains.cls === "equity" ? [{ label: `LTCG exemption left ${fyLabel(fy).replace(/^FY /, "")}`, value: inr(year.year.exemption.left) }] : []),
                ]}
              />
            </div>
            {next && (
              <p className="px-5 text-[13px] text-ink-2">
                Next lot turns long-term on <strong>{fmtDate(next.longOn)}</strong> ({fmtUnits(next.units)} units, gain {inr(next.gain)}).
              </p>
            )}
            <OpenLotsTable lots={open} />
          </div>
        )
      ) : (
        <div className="py-2">
          <RealisedTable rows={gains.realised} slabRate={slab.rate} />
        </div>
      )}
      <p className="border-t border-line px-5 py-3 text-[12px] text-muted">
        {CLASS_TEXT[gains.cls]}Tax shown includes 4% cess, not surcharge, and the effect on this member's other gains this year. An estimate, not tax advice.
        {gains.shortUnits > 0 && (
          <span className="text-loss"> {fmtNum(gains.shortUnits, 3)} units sold have no matching purchase in the ledger; they're counted at zero cost.</span>
        )}
      </p>
    </SectionCard>
  );
}
