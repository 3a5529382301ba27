/** The data folder and the master password; starting a new ledger. */
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { api } from "@/bridge";
import { Button, Card } from "@/ui";
import { ChangePasswordDialog } from "./ChangePasswordDialog";
import { StartOverDialog } from "./StartOverDialog";

export function SecurityCard() {
  const status = useQuery({ queryKey: ["status"], queryFn: api.status });
  const [open, setOpen] = useState(false);
  return (
    <Card title="Security" pad>
      <div className="flex flex-wrap items-center justify-between gap-4">
        <p className="min-w-0 text-[13px] text-muted">
          Data folder: <span className="font-mono break-all text-ink-2">{status.data?.data_dir ?? "…"}</span>
        </p>
        <Button onClick={() => setOpen(true)}>Change master password</Button>
      </div>
      <ChangePasswordDialog open={open} onClose={() => setOpen(false)} />
    </Card>
  );
}

export function StartOverCard() {
  const [open, setOpen] = useState(false);
  return (
    <Card title="Start a new ledger" pad>
      <p className="mb-4 max-w-3xl text-[13px] text-muted">
        For a different family, or to start this one from scratch. Your current ledger, documents included, is backed up and moved to
        a dated folder on this computer. Nothing is deleted, and you can bring it back any time with <b>Restore</b>.
      </p>
      <Button variant="danger" onClick={() => setOpen(true)}>
        Start a new ledger…
      </Button>
      <StartOverDialog open={open} onClose={() => setOpen(false)} />
    </Card>
  );
}
