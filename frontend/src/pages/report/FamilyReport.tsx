/**
 * The family report as a print preview over the whole window: the letter,
 * what the family owns at a glance, every account and the papers in the
 * vault. Printing shows only this sheet (see report.css).
 */
import { Printer, X } from "lucide-react";
import { useEffect } from "react";
import { createPortal } from "react-dom";
import type { DocumentRow } from "@/data/records";
import { fmtDate, todayIso } from "@/engines/dates";
import { blankSections } from "@/engines/familyReport";
import type { PortfolioModel } from "@/engines/portfolio";
import markUrl from "@/ui/assets/bv-mark.png";
import { Button } from "@/ui";
import { ReportAccounts } from "./ReportAccounts";
import { ReportSummary } from "./ReportSummary";
import { ReportTable } from "./ReportTable";
import "./report.css";

export interface FamilyReportProps {
  family: string;
  letter: ReadonlyArray<{ title: string; body: string }>;
  p: PortfolioModel;
  members: ReadonlyArray<{ id: number; name: string }>;
  docs: ReadonlyArray<DocumentRow>;
  onClose: () => void;
}

export function FamilyReport({ family, letter, p, members, docs, onClose }: FamilyReportProps) {
  useEffect(() => {
    document.body.classList.add("printing-report");
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      document.body.classList.remove("printing-report");
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  const today = todayIso();
  const blank = blankSections(letter);
  const [first, ...rest] = letter;
  const answers = rest.filter((s) => s.body.trim());
  const anyWritten = letter.some((s) => s.body.trim());
  const owner = (id: number | null) => members.find((m) => m.id === id)?.name ?? "Family";

  return createPortal(
    <div id="print-report" role="dialog" aria-modal="true" aria-label="Emergency sheet, print preview">
      <div className="report-toolbar flex flex-wrap items-center justify-between gap-3 border-b border-border bg-surface px-6 py-3 text-[13px]">
        <div className="min-w-0">
          <div className="font-semibold text-ink">Print preview</div>
          <div className="text-muted">
            To email it, choose <b>PDF › Save as PDF</b> in the print dialog.
          </div>
          {blank.length > 0 && <div className="text-warning">Left out because they're blank: {blank.join(", ")}.</div>}
        </div>
        <div className="flex gap-2">
          <Button onClick={onClose}>
            <X className="size-4" aria-hidden /> Close
          </Button>
          <Button variant="primary" autoFocus onClick={() => window.print()}>
            <Printer className="size-4" aria-hidden /> Print or save as PDF
          </Button>
        </div>
      </div>
      <article className="report report-sheet">
        <header className="border-b-2 border-[var(--primary)] pb-3">
          <div className="flex items-start justify-between gap-4">
            <span className="inline-flex items-center gap-1.5 font-semibold">
              <img src={markUrl} alt="" aria-hidden className="size-5" /> Brisvale
            </span>
            <span className="text-right text-[9pt] text-[var(--muted)]">
              Prepared {fmtDate(today)}
              <br />
              Private. Keep it with your will.
            </span>
          </div>
          <h1 className="mt-4 text-[24pt] leading-tight font-semibold">{family}</h1>
          <p className="text-[var(--ink-2)]">What to do first, who to call, and everything we own.</p>
        </header>

        {first && first.body.trim() && (
          <section className="keep">
            <h2>{first.title}</h2>
            <p className="letter">{first.body.trim()}</p>
          </section>
        )}

        {answers.length > 0 && (
          <section className="grid grid-cols-3 gap-5">
            {answers.map((s) => (
              <div key={s.title} className="answer">
                <h3>{s.title}</h3>
                <p>{s.body.trim()}</p>
              </div>
            ))}
          </section>
        )}

        <ReportSummary p={p} members={members} pageBreak={anyWritten} />
        <ReportAccounts p={p} owner={owner} today={today} />

        {docs.length > 0 && (
          <section>
            <h2>Papers in the vault</h2>
            <p className="mb-2 text-[9pt] text-[var(--muted)]">
              Scanned copies are stored encrypted in Brisvale on this computer. Open the app with the master password or the recovery
              key to read them.
            </p>
            <ReportTable
              rows={docs}
              rowKey={(d) => String(d.id)}
              columns={[
                { head: "Document", cell: (d) => d.title },
                { head: "Kind", cell: (d) => d.category },
                { head: "For", cell: (d) => owner(d.member_id) },
                { head: "Expires", cell: (d) => fmtDate(d.expiry_date) },
              ]}
            />
          </section>
        )}

        <p className="mt-8 border-t border-[var(--line)] pt-2 text-[8.5pt] text-[var(--muted)]">
          Prepared with Brisvale on {fmtDate(today)}. Values change; check with each institution before acting on them.
        </p>
      </article>
    </div>,
    document.body,
  );
}
