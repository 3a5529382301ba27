/** The unlocked application's frame: the family's name, the lock button and the page area. */
import { useQuery } from "@tanstack/react-query";
import { Lock } from "lucide-react";
import { useState, type ReactNode } from "react";
import { getAllSettings } from "@/bridge";
import { Button, Logo } from "@/ui";
import { useApp } from "./AppContext";

export function Frame({ children }: { children?: ReactNode }) {
  const { lock } = useApp();
  const settings = useQuery({ queryKey: ["settings"], queryFn: getAllSettings });
  const [locking, setLocking] = useState(false);
  const familyName = settings.data?.family_name || "Family ledger";

  return (
    <div className="min-h-screen bg-bg">
      <header className="no-print flex h-14 items-center justify-between border-b border-border bg-side px-6">
        <div className="flex items-center gap-4">
          <Logo tone="reverse" height={21} />
          <span aria-hidden className="h-5 w-px bg-side-2" />
          <h1 className="text-[15px] font-medium text-side-ink" data-testid="family-name">
            {familyName}
          </h1>
        </div>
        <Button
          variant="ghost"
          size="sm"
          loading={locking}
          className="text-side-muted hover:bg-side-2 hover:text-side-ink"
          onClick={() => {
            setLocking(true);
            void lock();
          }}
        >
          {!locking && <Lock className="size-3.5" aria-hidden />}
          Lock now
        </Button>
      </header>
      <main className="print-area mx-auto max-w-[1440px] px-8 py-8">{children}</main>
    </div>
  );
}
