/**
 * "FD rate cards": browse every bank's cards by scheme, add the user's own,
 * and edit or remove those. A card's source is shown as text with a copy
 * action; it is never opened from here.
 */
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { RATE_CARDS_QUERY_KEY, useRateCards } from "@/data/propertyQueries";
import { removeUserCard, saveUserCard } from "@/data/rateCards";
import { fmtDate, todayIso } from "@/engines/dates";
import { BUILTIN_BANKS, DEFAULT_CARD_ROWS, newestCard, slabLabel, type CardScheme, type EditorRow, type RateCard, type UserCard } from "@/engines/rateCards";
import { Badge, Button, cx, Modal, Segmented, Select, useToast, failureToast } from "@/ui";
import { copyText } from "@/pages/assets/copyText";
import { RateCardEditor, SCHEME_OPTIONS, type EditorStart } from "./RateCardEditor";

const rowsOf = (card: RateCard | null): EditorRow[] =>
  card
    ? card.slabs.map((s) => ({ from: s.from, to: s.to, exclusive: !!s.to_exclusive, rate: String(s.rate), special: s.special ?? "" }))
    : DEFAULT_CARD_ROWS.map((r) => ({ ...r }));

export function RateCardManager({
  bank: initialBank,
  scheme: initialScheme,
  newBankName,
  onClose,
}: {
  bank?: string | null;
  scheme: CardScheme;
  newBankName?: string;
  onClose: () => void;
}) {
  const { banks } = useRateCards();
  const client = useQueryClient();
  const toast = useToast();
  const [bankKey, setBankKey] = useState(initialBank ?? "");
  const [scheme, setScheme] = useState<CardScheme>(initialScheme);
  const [selected, setSelected] = useState<string | null>(null);
  const [editor, setEditor] = useState<EditorStart | null>(() =>
    newBankName !== undefined ? { bank: "", newBankName, scheme: initialScheme, effective: todayIso(), rows: DEFAULT_CARD_ROWS } : null,
  );
  const forNewBank = newBankName !== undefined;
  const bank = banks.find((b) => b.bank === bankKey) ?? banks[0];
  const cards = (bank?.cards ?? []).filter((c) => c.scheme === scheme).sort((a, b) => (a.effective < b.effective ? 1 : -1));
  const card = cards.find((c) => c.effective === selected) ?? null;
  const refresh = () => client.invalidateQueries({ queryKey: RATE_CARDS_QUERY_KEY });

  const save = async (typed: UserCard) => {
    // A bank only the user's cards name keeps its display name on every card.
    const named = banks.find((b) => b.bank === typed.bank)?.name;
    const saved = !typed.bank_name && named && !BUILTIN_BANKS.some((b) => b.bank === typed.bank) ? { ...typed, bank_name: named } : typed;
    await saveUserCard(saved);
    await refresh();
    toast("Rate card saved");
    setEditor(null);
    if (forNewBank) return onClose();
    setBankKey(saved.bank);
    setScheme(saved.scheme);
    setSelected(saved.effective);
  };

  const remove = async (c: RateCard) => {
    try {
      await removeUserCard({ bank: bank.bank, scheme: c.scheme, effective: c.effective });
      await refresh();
      setSelected(null);
      toast("Card removed");
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  if (editor) {
    return <RateCardEditor banks={banks} start={editor} onClose={forNewBank ? onClose : () => setEditor(null)} onSave={save} />;
  }

  return (
    <Modal open onClose={onClose} title="FD rate cards" width={720} footer={<Button onClick={onClose}>Done</Button>}>
      <div className="flex flex-wrap items-end justify-between gap-3">
        <div className="flex flex-wrap items-center gap-3">
          <label className="flex items-center gap-2 text-[13px] text-muted">
            Bank
            <Select
              value={bank?.bank ?? ""}
              onChange={(e) => {
                setBankKey(e.target.value);
                setSelected(null);
              }}
            >
              {banks.map((b) => (
                <option key={b.bank} value={b.bank}>
                  {b.name}
                </option>
              ))}
            </Select>
          </label>
          <Segmented
            value={scheme}
            onChange={(s) => {
              setScheme(s);
              setSelected(null);
            }}
            options={SCHEME_OPTIONS}
          />
        </div>
        <Button
          onClick={() =>
            bank && setEditor({ bank: bank.bank, newBankName: bank.name, scheme, effective: todayIso(), rows: rowsOf(newestCard(bank, scheme)) })
          }
        >
          Add a card
        </Button>
      </div>
      {cards.length === 0 ? (
        <p className="mt-4 text-muted">No {scheme === "nre" ? "NRE" : "domestic"} cards for this bank yet.</p>
      ) : (
        <div className="mt-4 max-h-72 overflow-y-auto">
          <table className="w-full text-[13px]">
            <thead>
              <tr className="text-left text-muted">
                <th className="py-1.5 font-medium">In force from</th>
                <th className="py-1.5 text-right font-medium">Lengths</th>
                <th className="py-1.5 text-right font-medium">Top rate</th>
                <th className="py-1.5 pl-4 font-medium">Source</th>
              </tr>
            </thead>
            <tbody>
              {cards.map((c) => {
                const top = c.slabs.length ? Math.max(...c.slabs.map((s) => s.rate)) : null;
                const on = c.effective === selected;
                return (
                  <tr
                    key={c.effective}
                    tabIndex={0}
                    aria-selected={on}
                    onClick={() => setSelected(on ? null : c.effective)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter" || e.key === " ") {
                        e.preventDefault();
                        setSelected(on ? null : c.effective);
                      }
                    }}
                    className={cx("cursor-pointer border-t border-line hover:bg-soft", on && "bg-soft")}
                  >
                    <td className="num py-1.5">
                      {fmtDate(c.effective)}
                      {c.effective_basis === "snapshot" && <span title="The card doesn't print its start date; this is when it was first seen"> (seen)</span>}
                    </td>
                    <td className="num py-1.5 text-right">{c.slabs.length || "Not found"}</td>
                    <td className="num py-1.5 text-right">{top === null ? "—" : `${top.toFixed(2)}%`}</td>
                    <td className="py-1.5 pl-4">{c.user ? <Badge>Yours</Badge> : <span className="text-muted">Bundled</span>}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {card && bank && (
        <div className="mt-4 rounded-md border border-border p-3 text-[13px]">
          <div className="flex flex-wrap items-center gap-2">
            <b className="text-ink">Card from {fmtDate(card.effective)}</b>
            {card.source && (
              <Button
                variant="link"
                onClick={async () => {
                  if (await copyText(card.source!)) toast("Source link copied");
                }}
              >
                Copy source link
              </Button>
            )}
            {card.user && (
              <>
                <Button
                  variant="link"
                  onClick={() => setEditor({ bank: bank.bank, newBankName: bank.name, scheme: card.scheme, effective: card.effective, rows: rowsOf(card) })}
                >
                  Edit
                </Button>
                <Button variant="link" onClick={() => void remove(card)}>
                  Remove
                </Button>
              </>
            )}
          </div>
          {card.source && <p className="mt-1 font-mono text-[12px] break-all text-muted">{card.source}</p>}
          {card.note && <p className="mt-1 text-ink-2">{card.note}</p>}
          {card.seen_until && <p className="mt-1 text-muted">Last seen in force on {fmtDate(card.seen_until)}.</p>}
          <ul className="mt-2 grid grid-cols-1 gap-x-6 sm:grid-cols-2">
            {card.slabs.map((s, i) => (
              <li key={i} className="flex justify-between gap-3 py-0.5">
                <span className="text-ink-2">
                  {slabLabel(s)}
                  {s.special && ` · ${s.special}`}
                </span>
                <span className="num text-ink">{s.rate.toFixed(2)}%</span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </Modal>
  );
}
