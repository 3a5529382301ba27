import { installFakeShell } from "@/test/fakeShell";
import { createQueryClient } from "@/state/queryClient";
import { TXN_STARTS_SQL } from "@/data/portfolio";
import { CASH_FLOW_KEPT } from "@/pages/cashflow/cashFlowKept";
import { WEALTH_GROWTH_KEPT } from "@/pages/reports/wealthGrowthKept";
import { openAhead } from "./Unlocked";

afterEach(() => delete window.__BRISVALE_IPC__);

// Enough of a screen's kept figures to be taken as found.
const KEPT = { model: { settings: {}, status: {}, completeness: { checks: [] } } };

const settles = (p: Promise<unknown>) =>
  Promise.race([p.then(() => true), new Promise<boolean>((r) => setTimeout(() => r(false), 150))]);

// A screen drawn from figures kept in the ledger is drawn without waiting for the ledger's rows to
// be asked for; any other screen waits for them (here, for ever: the ledger never answers).
test.each([
  ["/", "overview:", true],
  ["/reports", WEALTH_GROWTH_KEPT, true],
  ["/cashflow", CASH_FLOW_KEPT, true],
  ["/", "overview:", false],
  ["/reports", WEALTH_GROWTH_KEPT, false],
  ["/investments", null, false],
])("opening on %s with figures kept under %s: %s → drawn before the ledger's rows are asked", async (path, name, kept) => {
  installFakeShell({
    db_query: ({ sql, params }) => {
      const text = String(sql);
      if (text === TXN_STARTS_SQL) return new Promise(() => {});
      if (text.includes("FROM kept_figures")) {
        const found = kept && name !== null && String((params as unknown[])[0]).startsWith(name);
        return found ? [{ value: JSON.stringify(KEPT) }] : [];
      }
      return [];
    },
  });
  expect(await settles(openAhead(createQueryClient(), path))).toBe(kept);
});
