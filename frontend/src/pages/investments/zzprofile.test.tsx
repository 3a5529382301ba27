import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor, cleanup } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { createQueryClient } from "@/state/queryClient";
import { FeedbackProvider } from "@/ui";
import { AppProvider } from "@/state/AppContext";
import { generateLargeLedger } from "@/test/portfolioBench";
import { installFakeShell, openLedger, sqlHandlers } from "@/test/fakeShell";
import { HoldingLoader } from "./HoldingLoader";
import { HoldingDispatcher } from "@/pages/holding/HoldingDispatcher";

vi.setConfig({ testTimeout: 600_000 });
const db = openLedger();
generateLargeLedger(db);
db.prepare("INSERT INTO assets(id, member_id, type, name, institution, data, nominee) VALUES (?,?,?,?,?,?,?)").run(220, 1, "loan", "Car loan 0", "HDFC Bank", JSON.stringify({ kind: "Car loan", principal: 8e5, rate: 9.5, start: "2021-01-05", months: 60 }), null);
installFakeShell({ ...sqlHandlers(db), market_mf_history: () => [], market_history: () => [], market_quotes: () => [], market_dividends: () => [], settings_get: () => null });
const client = createQueryClient();
const app = (path: string) => (
  <QueryClientProvider client={client}>
    <FeedbackProvider>
      <AppProvider lock={async () => undefined}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/investments/:key" element={<HoldingLoader />} />
            <Route path="/loans/:id" element={<HoldingDispatcher />} />
          </Routes>
        </MemoryRouter>
      </AppProvider>
    </FeedbackProvider>
  </QueryClientProvider>
);
const settled = () => !!document.querySelector("h1") && !document.querySelector("[role=status] .animate-spin");
async function visit(path: string, label: string) {
  const t = performance.now();
  render(app(path));
  const first = performance.now() - t;
  await waitFor(() => expect(settled()).toBe(true), { timeout: 300_000, interval: 5 });
  console.log(label, "first render", first.toFixed(0), "settled", (performance.now() - t).toFixed(0));
  cleanup();
}
test("profile", async () => {
  for (let i = 0; i < 3; i++) await visit("/investments/1-2", `holding ${i}`);
  for (let i = 0; i < 3; i++) await visit("/loans/220", `loan ${i}`);
});
