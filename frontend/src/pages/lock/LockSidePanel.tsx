/** The brand side of the lock screen: the setup steps during first run, what the ledger promises otherwise. */
import { Check, KeyRound, Lock, Users } from "lucide-react";
import { cx, Logo } from "@/ui";
import { Assurance, SETUP_STEPS } from "./lockParts";

export function LockSidePanel({ inSetup, stepIndex }: { inSetup: boolean; stepIndex: number }) {
  return (
    <aside className="no-print hidden w-[420px] shrink-0 flex-col justify-between bg-side p-10 text-side-ink lg:flex">
      <div>
        <Logo tone="reverse" height={26} />
        <h1 className="mt-16 text-[28px] leading-tight font-semibold tracking-tight">
          A clearer view of your family's wealth.
        </h1>
        <p className="mt-3 text-side-muted">
          Investments, deposits, property, loans and the papers that go with them, in one private ledger.
        </p>
        {inSetup ? (
          <div className="mt-10">
            <div className="label-caps text-side-muted!">Setting up</div>
            <ol className="mt-3 flex flex-col gap-1">
              {SETUP_STEPS.map((s, i) => {
                const done = i < stepIndex;
                const current = i === stepIndex;
                return (
                  <li
                    key={s.mode}
                    aria-current={current ? "step" : undefined}
                    className={cx(
                      "flex items-start gap-3 rounded-md px-3 py-2.5",
                      current && "bg-side-2",
                      !done && !current && "opacity-50",
                    )}
                  >
                    <span
                      className={cx(
                        "mt-0.5 flex size-5 shrink-0 items-center justify-center rounded-full text-[11px] font-semibold",
                        done || current ? "bg-side-active text-side-ink" : "border border-side-muted text-side-muted",
                      )}
                    >
                      {done ? <Check className="size-3" aria-label="done" /> : i + 1}
                    </span>
                    <span>
                      <span className="block font-medium">{s.label}</span>
                      <span className="block text-[13px] text-side-muted">{s.line}</span>
                    </span>
                  </li>
                );
              })}
            </ol>
          </div>
        ) : (
          <ul className="mt-10 flex flex-col gap-4">
            {[
              [Lock, "Encrypted on this computer with your master password"],
              [KeyRound, "Documents kept in an encrypted vault, not in a folder"],
              [Users, "One ledger for the whole family, a view for each person"],
            ].map(([Icon, text]) => {
              const I = Icon as typeof Lock;
              return (
                <li key={text as string} className="flex items-start gap-3 text-side-ink">
                  <I className="mt-0.5 size-4 shrink-0 text-side-muted" aria-hidden />
                  <span>{text as string}</span>
                </li>
              );
            })}
          </ul>
        )}
      </div>
      <Assurance className="text-side-muted" />
    </aside>
  );
}
