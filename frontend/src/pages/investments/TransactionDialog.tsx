/**
 * Adds or corrects one transaction of a holding, filling the price of the
 * chosen day and working out units from an amount; for a new fund
 * holding it can set up a monthly SIP instead.
 */
import { useState, type RefObject } from "react";
import { addTransaction, updateTransaction, type TransactionRow } from "@/data/records";
import { saveSip } from "@/data/sips";
import { todayIso } from "@/engines/dates";
import { parseAmount } from "@/engines/money";
import { Button, DateInput, Field, FormCheckScope, Modal, Select, Switch, TextInput, useCheckedSave, failureText } from "@/ui";
import { lookedUpPrice, PriceHint, usePriceOnDate } from "./PriceHint";
import { currencyMark, TRANSACTION_TYPES, transactionType, type TransactionType } from "./holdingText";
import { editedType, initial, product, round, unreadable } from "./transactionForm";

export interface TransactionDialogProps {
  instrumentId: number;
  memberId: number;
  currency: string;
  /** The instrument's kind: names the account field and allows a SIP for funds. */
  kind: string;
  lastPrice: number | null;
  title?: string;
  allowSip?: boolean;
  edit?: TransactionRow;
  onClose: () => void;
  onSaved: (what: "txn" | "sip") => void | Promise<void>;
}

export function TransactionDialog(props: TransactionDialogProps) {
  const { instrumentId, memberId, currency, kind, lastPrice, allowSip, edit, onClose, onSaved } = props;
  const today = todayIso();
  const start = initial(edit, lastPrice);
  const kept = edit ? editedType(edit) : null;
  const [typeValue, setTypeValue] = useState(edit ? edit.type : "buy");
  const [openedOn] = useState(edit?.date ?? today);
  const [date, setDate] = useState(openedOn);
  const [typedUnitsText, setUnits] = useState(start.units);
  const [typedPriceText, setPrice] = useState(start.price);
  const [amount, setAmount] = useState(start.amount);
  const [account, setAccount] = useState(start.account);
  const [typedPrice, setTypedPrice] = useState(!!edit);
  const [typedUnits, setTypedUnits] = useState(!!edit);
  // The amount and price a units box was emptied at: it stays empty until one of them changes.
  const [emptiedAt, setEmptiedAt] = useState<string | null>(null);
  const [sip, setSip] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // Errors under the box they are about, each gone once that box is changed.
  const [boxErrors, setBoxErrors] = useState<{ units?: string; price?: string; amount?: string }>({});
  const clearBox = (key: "units" | "price" | "amount") => setBoxErrors((e) => (e[key] ? { ...e, [key]: undefined } : e));

  const type: TransactionType & { kept?: boolean; amountSign?: 1 | -1 | 0 } =
    kept?.kept && typeValue === kept.value ? kept : (transactionType(typeValue) ?? TRANSACTION_TYPES[0]);
  const hasPrice = type.value !== "dividend" && type.value !== "bonus";
  const hasUnits = type.value !== "dividend";
  const hasAmount = type.value !== "bonus";
  const mark = currencyMark(currency);
  const lookup = usePriceOnDate(instrumentId, date);
  const looked = lookedUpPrice(lookup, date);

  // Until the person types a price, the box holds the one looked up for the chosen date. The
  // holding's last price stands in only on the date the dialog opened with, until that date's
  // lookup answers (or for good when nothing can be looked up); another date without a price
  // leaves the box empty, as its hint says.
  const waiting = lookup.state === "idle" || lookup.state === "loading" || lookup.asked !== date || !!lookup.unpriced;
  const filledPrice = looked !== null ? String(looked) : date === openedOn && waiting ? start.price : "";
  const price = typedPrice ? typedPriceText : filledPrice;
  // Units follow the amount and that price until typed, so they never keep a price that went.
  const typedAmount = parseAmount(amount);
  const filledPriceValue = parseAmount(price);
  const workedOut =
    !typedUnits && emptiedAt !== `${amount}|${price}` && hasPrice && typedAmount && filledPriceValue && filledPriceValue > 0
      ? String(round(Math.abs(typedAmount) / filledPriceValue, 3))
      : null;
  const units = typedUnits ? typedUnitsText : (workedOut ?? typedUnitsText);
  const derived = workedOut !== null;

  // A box the type hides counts as empty: a dividend never keeps the NAV the price box was filled with.
  const U = hasUnits ? (parseAmount(units) ?? 0) : 0;
  const P = hasPrice ? (parseAmount(price) ?? 0) : 0;
  const shown = U && P ? round(Math.abs(U * P), 2) : 0;
  const accountLabel = kind === "mf" ? "Folio number" : kind === "crypto" ? "Exchange or wallet" : "Demat or broker account";
  const offerUse = typedPrice && looked !== null && parseAmount(price) !== looked;

  const saveTxn = async () => {
    // The type gives the sign; a minus typed into a box is refused rather than quietly dropped.
    const box = (shown: boolean, text: string, unread: string, label: string) => {
      if (!shown || !text.trim()) return undefined;
      if (unreadable(text)) return unread;
      return (parseAmount(text) ?? 0) < 0 ? `${label} can't be negative` : undefined;
    };
    const problems = {
      units: box(hasUnits, units, "Enter the number of units", "Units"),
      price: box(hasPrice, price, "Enter the price per unit", "Price per unit"),
      amount: box(hasAmount, amount, "Enter the amount or the price per unit", "Total amount"),
    };
    setBoxErrors(problems);
    if (problems.units || problems.price || problems.amount) return;
    const A = (hasAmount ? parseAmount(amount) : null) ?? (U && P ? U * P : 0);
    if (type.sign !== 0 && U === 0) return setBoxErrors({ units: "Enter the number of units" });
    const needsAmount = type.kept ? type.amountSign !== 0 : type.value !== "bonus";
    if (needsAmount && A === 0) return setError("Enter the amount or the price per unit");
    const amountSign = type.kept ? (type.amountSign || 1) : type.value === "bonus" ? 0 : type.sign === 1 ? 1 : -1;
    const record = {
      date,
      type: type.value,
      units: type.sign === 0 ? 0 : type.sign * Math.abs(U),
      price: P ? P : U && A ? Math.abs(A) / Math.abs(U) : null,
      amount: type.value === "bonus" && !type.kept ? 0 : amountSign * Math.abs(A),
      folio: account.trim() || null,
    };
    if (edit) await updateTransaction({ id: edit.id, ...record });
    else await addTransaction({ instrument_id: instrumentId, member_id: memberId, ...record });
    await onSaved("txn");
  };

  const saveSipPlan = async () => {
    const a = parseAmount(amount);
    if (!a || a <= 0) return setBoxErrors({ amount: "Enter the SIP amount" });
    await saveSip({
      instrumentId,
      memberId,
      folio: account.trim() || null,
      amount: a,
      frequency: "monthly",
      day: Math.min(28, Number(date.slice(8, 10))),
      start: date,
      end: null,
      status: "active",
      stepUp: 0,
      generatedThrough: null,
    });
    await onSaved("sip");
  };

  const save = async () => {
    if (busy) return;
    setError("");
    setBusy(true);
    try {
      await (sip ? saveSipPlan() : saveTxn());
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  };

  const checked = useCheckedSave(save);
  const title = props.title ?? (edit ? "Edit transaction" : "Add transaction");
  const canSip = !!allowSip && !edit && kind === "mf";

  return (
    <Modal
      open
      onClose={onClose}
      title={title}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" loading={busy} onClick={checked.save}>
            {sip ? "Set up SIP" : edit ? "Save changes" : "Add transaction"}
          </Button>
        </>
      }
    >
      <FormCheckScope scope={checked.scope}>
      <form
        ref={checked.root as RefObject<HTMLFormElement | null>}
        className="flex flex-col gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          checked.save();
        }}
      >
        {canSip && (
          <div className="flex items-start gap-3 rounded-md bg-soft px-3 py-2.5">
            <Switch checked={sip} onChange={setSip} label="This is a SIP" />
            <div className="text-[13px]">
              <div className="font-medium text-ink">This is a SIP</div>
              <div className="text-muted">
                {sip
                  ? "Every monthly instalment from the first date is added at that day's NAV, and checked against your next CAS. Adjust frequency or step-up on the fund's page."
                  : "Turn on to add a monthly SIP instead of a single purchase."}
              </div>
            </div>
          </div>
        )}
        {sip ? (
          <>
            <Field label={`Amount each month (${mark})`} error={boxErrors.amount}>
              <TextInput
                inputMode="decimal"
                placeholder="10,000"
                value={amount}
                onChange={(e) => {
                  clearBox("amount");
                  setAmount(e.target.value);
                }}
              />
            </Field>
            <Field label="First instalment" hint={`Then on day ${Math.min(28, Number(date.slice(8, 10)))} of every month`}>
              <DateInput value={date} kind="happened" onChange={(d) => setDate(d || today)} />
            </Field>
            <Field label="Folio number" optional>
              <TextInput value={account} onChange={(e) => setAccount(e.target.value)} />
            </Field>
          </>
        ) : (
          <>
            <div className="grid grid-cols-2 gap-4">
              <Field label="Type">
                {type.kept ? (
                  <TextInput value={type.label} readOnly aria-readonly />
                ) : (
                  <Select value={type.value} onChange={(e) => setTypeValue(e.target.value)}>
                    {TRANSACTION_TYPES.map((t) => (
                      <option key={t.value} value={t.value}>
                        {t.label}
                      </option>
                    ))}
                  </Select>
                )}
              </Field>
              <Field label="Date">
                <DateInput value={date} kind="happened" onChange={(d) => setDate(d || today)} />
              </Field>
            </div>
            {hasPrice && (
              <Field
                label={`Price per unit (${mark})`}
                error={boxErrors.price}
                hint={
                  <PriceHint
                    lookup={lookup}
                    date={date}
                    onUse={
                      offerUse
                        ? () => {
                            clearBox("price");
                            setTypedPrice(false);
                          }
                        : undefined
                    }
                  />
                }
              >
                <TextInput
                  inputMode="decimal"
                  value={price}
                  onChange={(e) => {
                    clearBox("price");
                    setPrice(e.target.value);
                    setTypedPrice(true);
                  }}
                />
              </Field>
            )}
            {hasUnits && (
              <Field label="Units" error={boxErrors.units} hint={derived && !typedUnits ? "Worked out from the amount and price" : undefined}>
                <TextInput
                  inputMode="decimal"
                  placeholder="100"
                  value={units}
                  onChange={(e) => {
                    clearBox("units");
                    setUnits(e.target.value);
                    setTypedUnits(e.target.value.trim() !== "");
                    setEmptiedAt(e.target.value.trim() === "" ? `${amount}|${price}` : null);
                  }}
                />
              </Field>
            )}
            {hasAmount && (
              <Field
                label={`Total amount (${mark})`}
                error={boxErrors.amount}
                hint={
                  amount.trim() === "" && shown > 0
                    ? `Units × price = ${product.format(shown)}`
                    : type.value === "dividend"
                      ? undefined
                      : "Include charges if any. Enter just the amount (e.g. a SIP) to work out units."
                }
              >
                <TextInput
                  inputMode="decimal"
                  placeholder={shown ? String(shown) : undefined}
                  value={amount}
                  onChange={(e) => {
                    clearBox("amount");
                    setAmount(e.target.value);
                  }}
                />
              </Field>
            )}
            <Field label={accountLabel} optional>
              <TextInput value={account} onChange={(e) => setAccount(e.target.value)} />
            </Field>
          </>
        )}
        {error && (
          <p role="alert" className="text-[13px] text-loss">
            {error}
          </p>
        )}
        <button type="submit" hidden />
      </form>
      </FormCheckScope>
    </Modal>
  );
}
