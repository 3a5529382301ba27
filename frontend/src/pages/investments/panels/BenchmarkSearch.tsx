/** Any fund or listed share as a path: a search box whose results drop down under it. */
import { useEffect, useId, useState } from "react";
import { searchSchemes } from "@/data/funds";
import { searchListed } from "@/data/whatIf";
import { fundChoiceLabel, type BenchmarkChoice } from "@/engines/whatIf";
import { Select, TextInput } from "@/ui";

type Where = "mf" | "stock";
const SHOWN = 6;

interface Found {
  choice: BenchmarkChoice;
  symbol: string | null;
}

async function find(where: Where, text: string): Promise<Found[]> {
  if (where === "mf") {
    const rows = await searchSchemes(text);
    return rows.slice(0, SHOWN).map((r) => ({ choice: { kind: "mf", code: String(r.code), label: fundChoiceLabel(r.name) }, symbol: null }));
  }
  const hits = await searchListed(text);
  return hits.slice(0, SHOWN).map((h) => ({ choice: { kind: "symbol", symbol: h.symbol, label: h.name || h.symbol }, symbol: h.symbol }));
}

export function BenchmarkSearch({ onPick }: { onPick: (choice: BenchmarkChoice) => void }) {
  const [where, setWhere] = useState<Where>("mf");
  const [text, setText] = useState("");
  const [found, setFound] = useState<Found[]>([]);
  const listId = useId();

  useEffect(() => {
    const q = text.trim();
    if (q.length < 2) {
      // Already empty when the card is first drawn: no second render for nothing.
      setFound((shown) => (shown.length ? [] : shown));
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      find(where, q).then(
        (list) => live && setFound(list),
        () => live && setFound([]),
      );
    }, 300);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [where, text]);

  return (
    <div className="flex flex-wrap items-center gap-2">
      <label className="inline-flex items-center gap-2 text-[13px] text-muted">
        Search in
        <Select aria-label="Search in" value={where} onChange={(e) => setWhere(e.target.value as Where)} className="h-8 w-36">
          <option value="mf">Funds</option>
          <option value="stock">Shares / ETFs</option>
        </Select>
      </label>
      <div className="relative min-w-[220px] flex-1">
        <TextInput
          aria-label={where === "mf" ? "Search funds" : "Search shares and ETFs"}
          aria-controls={listId}
          className="h-8"
          placeholder={where === "mf" ? "e.g. nifty index direct" : "e.g. Infosys, NIFTYBEES"}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        {found.length > 0 && (
          <ul id={listId} className="absolute top-full right-0 left-0 z-20 mt-1 max-h-64 overflow-y-auto rounded-md border border-border bg-surface py-1 shadow-lg">
            {found.map((f) => (
              <li key={f.choice.kind === "mf" ? `mf:${f.choice.code}` : `sym:${f.symbol}`}>
                <button
                  type="button"
                  className="flex w-full items-baseline justify-between gap-3 px-3 py-1.5 text-left text-[13px] text-ink hover:bg-soft"
                  onClick={() => {
                    setText("");
                    setFound([]);
                    onPick(f.choice);
                  }}
                >
                  <span>{f.choice.label}</span>
                  {f.symbol && <span className="font-mono text-[12px] text-muted">{f.symbol}</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
