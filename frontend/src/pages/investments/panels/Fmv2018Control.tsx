/**
 * The 31 Jan 2018 value grandfathering needs: looked up from the fund's NAV
 * or the share's high that day, or typed. An empty box clears it; text that
 * is not a positive number is refused and the stored value stays.
 */
import { useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { market } from "@/data/market";
import { priceOnDate } from "@/data/priceRefresh";
import { setFmv2018 } from "@/data/records";
import { fmtDate } from "@/engines/dates";
import { fmtNum, parseAmount } from "@/engines/money";
import type { Position } from "@/engines/portfolio";
import { Button, NoticeStrip, TextInput, useToast, failureText, failureToast } from "@/ui";

const FMV_DATE = "2018-01-31";
const round4 = (v: number) => Math.round(v * 10_000) / 10_000;

async function lookUp(inst: Position["instrument"]): Promise<{ price: number; date: string } | null> {
  if (inst.kind === "mf") {
    const p = await priceOnDate({ id: inst.id, kind: inst.kind, amfi_code: (inst.amfi_code as string | null) ?? null, symbol: inst.symbol }, FMV_DATE);
    return p ? { price: p.price, date: p.date } : null;
  }
  if (!inst.symbol) return null;
  const high = await market.priceHighOn(inst.symbol, FMV_DATE);
  return high && high.nav > 0 ? { price: high.nav, date: high.date } : null;
}

export function Fmv2018Control({ position }: { position: Position }) {
  const inst = position.instrument;
  const stored = typeof inst.fmv_2018 === "number" ? inst.fmv_2018 : null;
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const store = async (value: number | null) => {
    await setFmv2018(inst.id, value);
    await invalidateAll();
  };

  const look = async () => {
    setBusy(true);
    try {
      const found = await lookUp(inst);
      if (!found) {
        toast("Couldn't find a 31 Jan 2018 price. Enter it from the CBDT / exchange list.", "err");
        return;
      }
      await store(round4(found.price));
      toast(`31 Jan 2018 value: ${fmtNum(found.price, 2)}${found.date !== FMV_DATE ? ` (from ${fmtDate(found.date)})` : ""}`);
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setBusy(false);
    }
  };

  const save = async () => {
    const typed = text.trim();
    const value = typed ? parseAmount(typed) : null;
    if (typed && !(value !== null && value > 0)) {
      setError("Enter the value as a number above 0, or leave the box empty to clear it");
      return;
    }
    setBusy(true);
    try {
      await store(value);
      setEditing(false);
      setError(null);
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  if (editing) {
    return (
      <form
        className="flex flex-wrap items-start gap-2 text-[13px]"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <label className="flex flex-col gap-1">
          <span className="text-muted">31 Jan 2018 value</span>
          <TextInput
            autoFocus
            className="h-8 w-32"
            value={text}
            invalid={!!error}
            aria-describedby={error ? "fmv-2018-error" : undefined}
            onChange={(e) => {
              setText(e.target.value);
              setError(null);
            }}
          />
          {error && (
            <span id="fmv-2018-error" role="alert" className="text-loss">
              {error}
            </span>
          )}
        </label>
        <Button type="submit" size="sm" variant="primary" loading={busy} className="mt-5">
          Save
        </Button>
      </form>
    );
  }
  if (stored === null) {
    return (
      <NoticeStrip
        action={
          <span className="flex gap-2">
            <Button size="sm" variant="outline" loading={busy} onClick={() => void look()}>
              Look it up
            </Button>
            <Button
              size="sm"
              variant="outline"
              onClick={() => {
                setText("");
                setEditing(true);
              }}
            >
              Enter
            </Button>
          </span>
        }
      >
        Grandfathering needs the 31 Jan 2018 value.
      </NoticeStrip>
    );
  }
  return (
    <span className="text-[13px] text-ink-2">
      31 Jan 2018 value <strong className="num">{fmtNum(stored, 2)}</strong> ·{" "}
      <Button
        variant="link"
        size="sm"
        onClick={() => {
          setText(String(stored));
          setEditing(true);
        }}
      >
        Edit
      </Button>
    </span>
  );
}
