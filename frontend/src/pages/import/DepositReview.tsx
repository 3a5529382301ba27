/** The deposits read from a bank's list, how each compares with the ledger, and which to import. */
import { useEffect, useMemo, useState } from "react";
import { importDeposits, saveMapping } from "@/data/importsDeposits";
import type { DepositList } from "@/data/importsRead";
import type { AssetRow, MemberRow } from "@/data/records";
import { fmtDate } from "@/engines/dates";
import { DEPOSIT_FIELDS, importable, PLAN_LABELS, planDeposit, readDeposits, type Mapping } from "@/engines/imports/deposits";
import { inr } from "@/engines/money";
import { Badge, Button, Card, Field, TextInput, failureText } from "@/ui";
import { DepositColumns } from "./DepositColumns";
import { ErrorLine, Fact, MemberSelect, TABLE, TD, TH, TableBox, Working, plural } from "./parts";

export type DepositCounts = Awaited<ReturnType<typeof importDeposits>>;

export function DepositReview({
  list,
  fileName,
  members,
  fds,
  initialMember,
  onCancel,
  onImported,
}: {
  list: DepositList;
  fileName: string;
  members: readonly MemberRow[];
  fds: readonly AssetRow[];
  initialMember: number | null;
  onCancel: () => void;
  onImported: (counts: DepositCounts) => void;
}) {
  const [bank, setBank] = useState(list.bank);
  const [mapping, setMapping] = useState<Mapping>(list.mapping);
  const [memberId, setMemberId] = useState<number | null>(initialMember);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [error, setError] = useState("");
  const read = useMemo(() => readDeposits(list.rows, list.headerRow, mapping), [list, mapping]);
  const plans = useMemo(() => read.rows.map((r) => ({ row: r, plan: planDeposit(fds, r) })), [read, fds]);
  const everyImportable = (list: typeof plans) => new Set(list.filter((p) => importable(p.plan.kind)).map((p) => p.row.line));
  const [selected, setSelected] = useState<ReadonlySet<number>>(() => everyImportable(plans));
  // A new reading (other columns) starts again from every importable row.
  useEffect(() => setSelected(everyImportable(plans)), [plans]);

  const choosable = plans.filter((p) => importable(p.plan.kind));
  const all = choosable.length > 0 && choosable.every((p) => selected.has(p.row.line));
  const toggle = (line: number) =>
    setSelected((prev) => {
      const next = new Set(prev);
      if (next.has(line)) next.delete(line);
      else next.add(line);
      return next;
    });
  const missing = DEPOSIT_FIELDS.filter((f) => read.missing.includes(f.key)).map((f) => f.label.toLowerCase());

  const run = async () => {
    if (memberId === null || progress) return;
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
        <Fact label="Deposits in the file">{read.rows.length}</Fact>
        <Fact label="Total deposited">{inr(read.rows.reduce((s, r) => s + r.principal, 0))}</Fact>
      </div>
      <div className="mt-4">
        <DepositColumns header={list.header} mapping={mapping} onChange={setMapping} />
      </div>
      <div className="mt-4 space-y-3">
        {missing.length > 0 ? (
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
                      disabled={!choosable.length}
                      onChange={() => setSelected(all ? new Set() : new Set(choosable.map((p) => p.row.line)))}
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
              <tbody>
                {plans.map(({ row, plan }) => (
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
              </tbody>
            </table>
          </TableBox>
        )}
        {read.skipped.length > 0 && (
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
        <Button variant="primary" onClick={run} loading={!!progress} disabled={memberId === null || !selected.size || !bank.trim()}>
          Import {plural(selected.size, "deposit")}
        </Button>
      </div>
    </Card>
  );
}
