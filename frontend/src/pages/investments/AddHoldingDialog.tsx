/**
 * Adds a market holding by hand: what kind it is, a search of the AMFI
 * list or the market, the member it belongs to, then its first
 * transaction (or a monthly SIP for a fund).
 */
import { ArrowLeft } from "lucide-react";
import { useEffect, useState } from "react";
import { useApp, useInvalidateAll, useMembers } from "@/state/AppContext";
import { searchSchemes } from "@/data/funds";
import { market } from "@/data/market";
import { quoteCurrency, refreshPrices } from "@/data/priceRefresh";
import { findOrCreateInstrument } from "@/data/records";
import { shortDisplayName } from "@/engines/displayNames";
import { Field, Loading, Modal, OptionPicker, Select, TextInput, useToast, failureText, searchFailureText } from "@/ui";
import { TransactionDialog } from "./TransactionDialog";
import { ADD_KINDS, marketCandidates, schemeCandidate, type AddKind, type Candidate } from "./addCandidates";

const SEARCH_DELAY_MS = 300;
const SCHEME_LIST = "the AMFI scheme list";
const MARKET = "the market service";

export function AddHoldingDialog({ onClose }: { onClose: () => void }) {
  const app = useApp();
  const members = useMembers().data;
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const [kind, setKind] = useState<AddKind | null>(null);
  const [text, setText] = useState("");
  const [results, setResults] = useState<Candidate[] | null>(null);
  const [busy, setBusy] = useState(false);
  const [picking, setPicking] = useState(false);
  const [error, setError] = useState("");
  // Why the last search did not run: it takes the list's place, so no "No matches." follows it.
  const [searchFailure, setSearchFailure] = useState("");
  const [memberId, setMemberId] = useState<number | null>(null);
  const [picked, setPicked] = useState<{ candidate: Candidate; instrumentId: number } | null>(null);

  // The member comes once the list arrives: the one in view, else the first.
  useEffect(() => {
    if (memberId !== null || !members?.length) return;
    setMemberId(members.find((m) => m.id === app.memberId)?.id ?? members[0].id);
  }, [members, memberId, app.memberId]);

  useEffect(() => {
    const q = text.trim();
    if (!kind || q.length < 2) {
      setResults(null);
      setSearchFailure("");
      setBusy(false);
      return;
    }
    let live = true;
    setBusy(true);
    const timer = setTimeout(() => {
      const run = kind === "mf" ? searchSchemes(q).then((rows) => rows.map(schemeCandidate)) : market.search(q).then((hits) => marketCandidates(kind, hits));
      run.then(
        (list) => {
          if (!live) return;
          setResults(list);
          setSearchFailure("");
          setBusy(false);
        },
        (e) => {
          if (!live) return;
          setResults(null);
          setSearchFailure(searchFailureText(e, kind === "mf" ? SCHEME_LIST : MARKET));
          setBusy(false);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [kind, text]);

  const pick = async (c: Candidate) => {
    if (memberId === null || picking) return;
    setPicking(true);
    setError("");
    try {
      let currency = c.currency || "INR";
      // The quote's own currency wins; a reply without a proper code keeps the search's.
      if (c.symbol && currency !== "INR") currency = (await quoteCurrency(c.symbol)) ?? currency;
      const candidate = { ...c, currency };
      const instrumentId = await findOrCreateInstrument(candidate);
      void refreshPrices()
        .then(() => invalidateAll())
        .catch(() => {
          /* the holding is added either way; the next refresh prices it */
        });
      setPicked({ candidate, instrumentId });
    } catch (e) {
      setError(failureText(e));
    } finally {
      setPicking(false);
    }
  };

  if (picked && memberId !== null) {
    const c = picked.candidate;
    return (
      <TransactionDialog
        instrumentId={picked.instrumentId}
        memberId={memberId}
        currency={c.currency || "INR"}
        kind={c.kind}
        lastPrice={c.price}
        title={`First transaction · ${shortDisplayName(c.name)}`}
        allowSip={c.kind === "mf"}
        onClose={onClose}
        onSaved={async (what) => {
          await invalidateAll();
          toast(what === "sip" ? "SIP set up · past instalments are being added" : "Investment added");
          onClose();
        }}
      />
    );
  }

  if (!kind) {
    return (
      <Modal open onClose={onClose} title="What would you like to add?" width={560}>
        <div className="flex flex-col gap-4">
          <OptionPicker
            options={ADD_KINDS}
            onPick={(k) => {
              setKind(k);
              setText("");
              setResults(null);
              setSearchFailure("");
              setError("");
            }}
          />
          <p className="text-[13px] text-muted">Have a CAS statement? Import it instead to bring in every fund and demat holding at once.</p>
        </div>
      </Modal>
    );
  }

  const def = ADD_KINDS.find((k) => k.key === kind)!;
  let list;
  if (busy) list = <Loading label={kind === "mf" ? "Searching AMFI schemes…" : "Searching…"} />;
  else if (searchFailure)
    list = (
      <p role="alert" className="p-3 text-[13px] text-loss">
        {searchFailure}
      </p>
    );
  else if (!results?.length) list = <p className="p-3 text-[13px] text-muted">{text.trim().length < 2 ? "Type at least 2 characters." : "No matches."}</p>;
  else
    list = (
      <ul className="flex flex-col">
        {results.map((c) => (
          <li key={`${c.amfi_code ?? ""}|${c.symbol ?? ""}`}>
            <button
              type="button"
              disabled={picking}
              onClick={() => void pick(c)}
              className="flex w-full items-start justify-between gap-3 rounded-md px-3 py-2 text-left hover:bg-soft focus:bg-soft focus:outline-none"
            >
              <span className="min-w-0">
                <span className="block text-ink">{c.name}</span>
                <span className="block font-mono text-[12px] text-muted">
                  {c.symbol ?? `AMFI ${c.amfi_code}`}
                  {c.exchange ? ` · ${c.exchange}` : ""}
                </span>
              </span>
              {c.price !== null && <span className="num shrink-0 text-[13px] text-muted">NAV {c.price}</span>}
            </button>
          </li>
        ))}
      </ul>
    );

  return (
    <Modal
      open
      onClose={onClose}
      width={640}
      title={
        <span className="inline-flex items-center gap-2">
          <button type="button" aria-label="Back" onClick={() => setKind(null)} className="rounded-sm p-1 text-muted hover:bg-soft hover:text-ink">
            <ArrowLeft aria-hidden className="size-4" />
          </button>
          {def.label}
        </span>
      }
    >
      <div className="flex flex-col gap-4">
        <div className="grid grid-cols-[1fr_200px] gap-4">
          <Field label="Search" error={error || undefined}>
            <TextInput autoFocus placeholder={def.placeholder} value={text} onChange={(e) => setText(e.target.value)} />
          </Field>
          <Field label="Belongs to">
            <Select value={memberId === null ? "" : String(memberId)} onChange={(e) => setMemberId(Number(e.target.value))}>
              {(members ?? []).map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        <div data-testid="search-results" className="max-h-[340px] overflow-y-auto rounded-md border border-line">
          {list}
        </div>
      </div>
    </Modal>
  );
}
