/** The deposits read from a bank's list, how each compares with the ledger, and which to import. */
import { useEffect, useState } from "react";
import { importDeposits, saveMapping } from "@/data/importsDeposits";
import type { DepositList } from "@/data/importsRead";
import type { AssetRow, MemberRow } from "@/data/records";
import { fmtDate } from "@/engines/dates";
import { DEPOSIT_FIELDS, importable, PLAN_LABELS, readDepositList, type DepositReading, type Mapping } from "@/engines/imports/deposits";
import { fmtNum, inr } from "@/engines/money";
import { Badge, Button, Card, Field, SpacerRow, TextInput, useRowsInView, failureText } from "@/ui";
import { DepositColumns } from "./DepositColumns";
import { ErrorLine, Fact, MemberSelect, TABLE, TD, TH, TableBox, Working, plural } from "./parts";

export type DepositCounts = Awaited<ReturnType<typeof importDeposits>>;

export function DepositReview({
  list,
  fileName,
  members,
  fds,
  reading: first,
  initialMember,
  onCancel,
  onImported,
}: {
  list: DepositList;
  fileName: string;
  members: readonly MemberRow[];
  fds: readonly AssetRow[];
  /** The list read under its first mapping. */
  reading: DepositReading<AssetRow>;
  initialMember: number | null;
  onCancel: () => void;
  onImported: (counts: DepositCounts) => void;
}) {
  const [bank, setBank] = useState(list.bank);
  const [mapping, setMapping] = useState<Mapping>(list.mapping);
  const [memberId, setMemberId] = useState<number | null>(initialMember);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [error, setError] = useState("");
  const [reading, setReading] = useState(first);
  const [rereading, setRereading] = useState<{ done: number; total: number } | null>(null);
  // Other columns read the list again, in slices; a reading overtaken by a newer choice is dropped.
  useEffect(() => {
    if (reading.mapping === mapping) return;
    let live = true;
    setRereading({ done: 0, total: 0 });
    readDepositList(list.rows, list.headerRow, mapping, fds, { live: () => live, onProgress: (done, total) => live && setRereading({ done, total }) })
      .then((next) => {
        if (!live || !next) return;
        setReading(next);
        setRereading(null);
      })
      .catch((e: unknown) => {
        if (!live) return;
        setError(failureText(e));
        setRereading(null);
      });
    return () => {
      live = false;
    };
  }, [list, mapping, fds, reading.mapping]);
  // Worked out with the reading, in its slices: a long list costs the review nothing more to show.
  const { read, plans, importable: every, total } = reading;
  // The user's choice holds for the reading it was made on; a new reading (other columns)
  // starts again from every importable row.
  const [picked, setPicked] = useState<{ of: ReadonlySet<number>; lines: ReadonlySet<number> } | null>(null);
  const selected = picked?.of === every ? picked.lines : every;
  const setSelected = (lines: ReadonlySet<number>) => setPicked({ of: every, lines });
  const inView = useRowsInView(plans.length);

  const all = every.size > 0 && selected.size === every.size;
  const toggle = (line: number) => {
    const next = new Set(selected);
    if (next.has(line)) next.delete(line);
    else next.add(line);
    setSelected(next);
  };
  const missing = DEPOSIT_FIELDS.filter((f) => read.missing.includes(f.key)).map((f) => f.label.toLowerCase());

  const run = async () => {
    if (memberId === null || progress || rereading) return;
    const rows = plans.filter((p) => selected.has(p.row.line) && importable(p.plan.kind)).map((p) => p.row);
    setError("");
    setProgress({ done: 0, total: rows.length });
    try {
      await saveMapping(list.header, { mapping, bank: bank.trim() });
      onImported(await importDeposits(rows, bank.trim(), memberId, fileName, (done, total) => setProgress({ done, total })));
    } catch (e) {
      setError(failureText(e));
      setProgress(null);
    }
  };

  return (
    <Card
      title={
        <span className="flex items-center gap-2">
          <span className="truncate">{fileName}</span>
          <Badge>Fixed deposits</Badge>
        </span>
      }
      pad
    >
      <div className="grid grid-cols-2 items-end gap-4 min-[1180px]:grid-cols-4">
        <Field label="Bank">
          <TextInput value={bank} placeholder="e.g. HDFC Bank" onChange={(e) => setBank(e.target.value)} />
        </Field>
        <MemberSelect members={members} value={memberId} onChange={setMemberId} label="Member" />
        <Fact label="Deposits in the file">{fmtNum(read.rows.length)}</Fact>
        <Fact label="Total deposited">{inr(total)}</Fact>
      </div>
      <div className="mt-4">
        <DepositColumns header={list.header} mapping={mapping} onChange={setMapping} />
      </div>
      <div className="mt-4 space-y-3">
        {rereading ? (
          <Working label="Reading deposits…" done={rereading.done} total={rereading.total} />
        ) : missing.length > 0 ? (
          <p className="text-[13px] text-ink-2">Pick the column for {missing.join(", ")} to read the deposits.</p>
        ) : !plans.length ? (
          <p className="text-[13px] text-ink-2">No deposits could be read under these headings. Check the columns above.</p>
        ) : (
          <TableBox>
            <table className={TABLE}>
              <thead>
                <tr>
                  <th className={TH}>
                    <input
                      type="checkbox"
                      aria-label="Select all deposits"
                      checked={all}
                      disabled={!every.size}
                      onChange={() => setSelected(all ? new Set() : every)}
                    />
                  </th>
                  <th className={TH}>FD number</th>
                  <th className={`${TH} text-right`}>Amount</th>
                  <th className={`${TH} text-right`}>Rate</th>
                  <th className={TH}>Opened</th>
                  <th className={TH}>Matures</th>
                  <th className={TH}>In the ledger</th>
                </tr>
              </thead>
              <tbody ref={inView.body}>
                <SpacerRow height={inView.above} columns={7} />
                {plans.slice(inView.from, inView.to).map(({ row, plan }) => (
                  <tr key={row.line} data-kind={plan.kind}>
                    <td className={TD}>
                      <input
                        type="checkbox"
                        aria-label={`Import deposit ${row.account_no ?? row.line + 1}`}
                        disabled={!importable(plan.kind)}
                        checked={importable(plan.kind) && selected.has(row.line)}
                        onChange={() => toggle(row.line)}
                      />
                    </td>
                    <td className={TD}>
                      <div className="font-medium text-ink">{row.account_no ?? "—"}</div>
                      {row.holder && <div className="text-[12px] text-muted">{row.holder}</div>}
                    </td>
                    <td className={`${TD} num text-right`}>{inr(row.principal)}</td>
                    <td className={`${TD} num text-right`}>{row.rate.toFixed(2)}%</td>
                    <td className={TD}>{fmtDate(row.start)}</td>
                    <td className={TD}>{fmtDate(row.maturity)}</td>
                    <td className={TD}>
                      <Badge tone={plan.kind === "conflict" ? "warning" : plan.kind === "same" ? "outline" : "soft"}>{PLAN_LABELS[plan.kind]}</Badge>
                      {plan.why && <div className="text-[12px] text-muted">{plan.why}</div>}
                    </td>
                  </tr>
                ))}
                <SpacerRow height={inView.below} columns={7} />
              </tbody>
            </table>
          </TableBox>
        )}
        {!rereading && read.skipped.length > 0 && (
          <div className="text-[13px] text-muted" data-testid="left-out">
            <div className="font-medium text-ink-2">{plural(read.skipped.length, "row")} left out</div>
            <ul className="mt-1 space-y-0.5">
              {read.skipped.slice(0, 5).map((s) => (
                <li key={s.line}>
                  Row {s.line + 1}, {s.why}: {s.text.slice(0, 120)}
                </li>
              ))}
              {read.skipped.length > 5 && <li>+ {read.skipped.length - 5} more</li>}
            </ul>
          </div>
        )}
      </div>
      <div className="mt-4 flex flex-wrap items-center justify-end gap-3">
        {progress && <Working label="Importing…" done={progress.done} total={progress.total} />}
        <ErrorLine>{error}</ErrorLine>
        <Button onClick={onCancel} disabled={!!progress}>
          Cancel
        </Button>
        <Button variant="primary" onClick={run} loading={!!progress} disabled={memberId === null || !selected.size || !bank.trim() || !!rereading}>
          Import {plural(selected.size, "deposit")}
        </Button>
      </div>
    </Card>
  );
}
