/** The drop zone for one statement, the password form when a PDF needs it, and any error. */
import { useRef, useState, type DragEvent, type FormEvent } from "react";
import { FileUp } from "lucide-react";
import { Button, Card, Field, TextInput, cx } from "@/ui";
import { ErrorLine, Working } from "./parts";

export const ACCEPT = "application/pdf,.pdf,.csv,.xls,.xlsx,.xlsb,.ods";

export type ImportFor = "nps" | "fd" | null;

const PROMPTS: Record<"nps" | "fd" | "any", string> = {
  nps: "Choose or drop your NPS statement",
  fd: "Choose or drop your bank's FD list",
  any: "Choose or drop a statement",
};

export function StatementPicker({
  forWhat,
  fileName,
  reading,
  progress,
  needPassword,
  error,
  onFile,
  onPassword,
}: {
  forWhat: ImportFor;
  fileName: string | null;
  reading: boolean;
  /** Rows of a long list read so far, once known. */
  progress?: { done: number; total: number } | null;
  needPassword: boolean;
  error: string;
  onFile: (file: File) => void;
  onPassword: (password: string) => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const [password, setPassword] = useState("");

  const drop = (e: DragEvent) => {
    e.preventDefault();
    setOver(false);
    const file = e.dataTransfer.files[0];
    if (file) onFile(file);
  };
  const open = (e: FormEvent) => {
    e.preventDefault();
    if (password) onPassword(password);
  };

  return (
    <Card pad>
      <div
        onDragOver={(e) => {
          e.preventDefault();
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={drop}
        className={cx(
          "flex flex-col items-center gap-3 rounded-lg border-2 border-dashed px-6 py-10 text-center transition-colors",
          over ? "border-primary bg-soft" : "border-border bg-sunken",
        )}
      >
        <FileUp aria-hidden className="size-8 text-faint" />
        <div className="font-semibold text-ink">{fileName ?? PROMPTS[forWhat ?? "any"]}</div>
        <div className="max-w-md text-[13px] text-muted">
          CAS from CAMS · KFintech · NSDL · CDSL (PDF) · NPS from Protean (PDF or CSV) · FD list from your bank (Excel or CSV; PDF for HDFC)
        </div>
        <input
          ref={input}
          type="file"
          accept={ACCEPT}
          className="sr-only"
          aria-label="Statement file"
          data-testid="statement-file"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = "";
            if (file) onFile(file);
          }}
        />
        <Button variant="primary" onClick={() => input.current?.click()} disabled={reading}>
          Choose file
        </Button>
      </div>
      <div className="mt-4 space-y-3">
        {needPassword && (
          <form onSubmit={open} className="flex items-end gap-2">
            <Field label="PDF password" className="max-w-xs flex-1">
              <TextInput type="password" autoFocus autoComplete="off" value={password} onChange={(e) => setPassword(e.target.value)} />
            </Field>
            <Button type="submit" variant="primary" loading={reading} disabled={!password}>
              Open
            </Button>
          </form>
        )}
        {reading && !needPassword && <Working label="Reading statement…" done={progress?.done} total={progress?.total} />}
        <ErrorLine>{error}</ErrorLine>
      </div>
    </Card>
  );
}
