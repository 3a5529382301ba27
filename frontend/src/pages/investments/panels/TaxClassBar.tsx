/** How the holding is taxed, the 31 Jan 2018 value where it matters, and the member's slab. */
import { Link } from "react-router";
import { useInvalidateAll } from "@/state/AppContext";
import type { MemberSlab } from "@/data/capitalGains";
import { setInstrumentCategory } from "@/data/records";
import { TAX_CLASS_LABELS, taxClassOf, type GainRow, type TaxClass } from "@/engines/gains";
import { pct } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { LabeledSelect, useToast, failureToast } from "@/ui";
import { Fmv2018Control } from "./Fmv2018Control";

const CHOICES: ReadonlyArray<TaxClass> = ["equity", "debt", "other", "listed_other", "foreign"];
const GRANDFATHERED_BEFORE = "2018-02-01";

/** A class label up to its parenthesised part. */
const shortLabel = (cls: TaxClass) => TAX_CLASS_LABELS[cls].split(" (")[0];

export function TaxClassBar({ position, cls, rows, slab }: { position: Position; cls: TaxClass; rows: ReadonlyArray<GainRow>; slab: MemberSlab }) {
  const inst = position.instrument;
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const automatic = taxClassOf({ ...inst, category: null });
  const category = inst.category ?? "";
  const chosen = category.startsWith("tax:") && (CHOICES as string[]).includes(category.slice(4)) ? category.slice(4) : "";
  const needsFmv = cls === "equity" && rows.some((r) => r.buyDate < GRANDFATHERED_BEFORE);

  const choose = async (key: string) => {
    try {
      await setInstrumentCategory(inst.id, key ? `tax:${key}` : null);
      await invalidateAll();
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  return (
    <div className="flex flex-col gap-3 border-b border-line px-5 py-3">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <LabeledSelect label="Taxed as" value={chosen} onChange={(v) => void choose(v)}>
          <option value="">Auto · {shortLabel(automatic)}</option>
          {CHOICES.map((c) => (
            <option key={c} value={c}>
              {shortLabel(c)}
            </option>
          ))}
        </LabeledSelect>
        <span className="text-[13px] text-muted">
          Slab {pct(slab.rate, 0)}
          {slab.basis === "income" ? " · assumed from income" : slab.basis === "default" ? " · assumed" : ""} ·{" "}
          <Link to="/members" className="text-primary underline-offset-2 hover:underline">
            change
          </Link>
        </span>
      </div>
      {needsFmv && <Fmv2018Control position={position} />}
    </div>
  );
}
