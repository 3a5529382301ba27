/** Links a fund to the AMFI scheme whose daily NAV values it. */
import { useEffect, useState } from "react";
import { linkSchemeCode, searchSchemes, type SchemeRow } from "@/data/funds";
import { refreshPrices } from "@/data/priceRefresh";
import { fmtDate } from "@/engines/dates";
import { fundKeyWords } from "@/engines/funds";
import type { InstrumentRow } from "@/engines/portfolio";
import { Field, Loading, Modal, TextInput, useToast, failureText, searchFailureText } from "@/ui";
import { shortDisplayName as shortName } from "@/engines/displayNames";

const SEARCH_DELAY_MS = 250;

export function LinkSchemeDialog({ instrument, onClose, onLinked }: { instrument: InstrumentRow; onClose: () => void; onLinked: () => void | Promise<void> }) {
  const toast = useToast();
  const [text, setText] = useState(() => fundKeyWords(instrument.name, 3).join(" "));
  const [results, setResults] = useState<SchemeRow[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [linking, setLinking] = useState(false);
  const [error, setError] = useState("");
  // Why the last search did not run: it takes the list's place, so no "No matches." follows it.
  const [searchFailure, setSearchFailure] = useState("");
  const current = instrument.amfi_code ? String(instrument.amfi_code) : null;

  useEffect(() => {
    const q = text.trim();
    if (q.length < 2) {
      setResults(null);
      setSearchFailure("");
      setSearching(false);
      return;
    }
    let live = true;
    setSearching(true);
    const timer = setTimeout(() => {
      searchSchemes(q).then(
        (rows) => {
          if (!live) return;
          setResults(rows);
          setSearchFailure("");
          setSearching(false);
        },
        (e) => {
          if (!live) return;
          setResults(null);
          setSearchFailure(searchFailureText(e, "the AMFI scheme list"));
          setSearching(false);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [text]);

  const pick = async (code: string) => {
    setLinking(true);
    setError("");
    try {
      await linkSchemeCode(instrument.id, code);
    } catch (e) {
      setError(failureText(e));
      setLinking(false);
      return;
    }
    try {
      await refreshPrices();
    } catch {
      // The link stands; the next refresh brings its NAV.
    }
    await onLinked();
    toast(`Linked to AMFI ${code}`);
    onClose();
  };

  let body;
  if (linking) body = <Loading label="Linking and fetching the NAV…" />;
  else if (searching) body = <Loading label="Searching AMFI schemes…" />;
  else if (searchFailure)
    body = (
      <p role="alert" className="p-3 text-[13px] text-loss">
        {searchFailure}
      </p>
    );
  else if (!results) body = <p className="p-3 text-[13px] text-muted">Type at least 2 characters.</p>;
  else if (!results.length) body = <p className="p-3 text-[13px] text-muted">No matches.</p>;
  else
    body = (
      <ul className="flex flex-col">
        {results.map((s) => (
          <li key={s.code}>
            <button
              type="button"
              onClick={() => void pick(s.code)}
              className="w-full rounded-md px-3 py-2 text-left hover:bg-soft focus:bg-soft focus:outline-none"
            >
              <div className="text-ink">{s.name}</div>
              <div className="font-mono text-[12px] text-muted">
                AMFI {s.code}
                {s.code === current && " · linked now"}
                {s.nav !== null && ` · NAV ${s.nav}${s.nav_date ? ` · ${fmtDate(s.nav_date)}` : ""}`}
              </div>
            </button>
          </li>
        ))}
      </ul>
    );

  return (
    <Modal open onClose={onClose} title="Link to an AMFI scheme" width={640}>
      <div className="flex flex-col gap-4">
        <p className="text-[13px] text-muted">
          {shortName(instrument.name)} takes its daily NAV from the scheme you pick. Match the plan (Direct or Regular) and option on your
          statement.
        </p>
        <Field label="Search AMFI schemes by name" error={error || undefined}>
          <TextInput autoFocus placeholder="e.g. UTI Unit Linked" value={text} onChange={(e) => setText(e.target.value)} />
        </Field>
        <div className="max-h-[320px] overflow-y-auto rounded-md border border-line">{body}</div>
      </div>
    </Modal>
  );
}
