import { screen } from "@testing-library/react";
import { AppProvider } from "@/state/AppContext";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { ThisMonthCard } from "@/pages/shared/ThisMonthCard";
import { ComingUpCard } from "./ComingUpCard";
import { LedgerCompletenessCard } from "./LedgerCompletenessCard";
import { MarketsStrip } from "./MarketsStrip";
import { ReturnsByClassCard } from "./ReturnsByClassCard";
import { WhereItSitsCard } from "./WhereItSitsCard";

describe("cards with nothing to show say so", () => {
  it.each([
    ["coming up", <ComingUpCard events={[]} />, "Nothing due. Maturities, premiums, EMIs and expiring documents show here."],
    ["returns", <ReturnsByClassCard rows={[]} />, "Returns appear once you have some history."],
  ])("%s", (_, card, text) => {
    renderPage(card);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("hides the markets strip when hidden or never fetched", () => {
    const cache = JSON.stringify({ quotes: { "^NSEI": { price: 24000, prev: 23900, date: "2025-06-30" } }, bases: {} });
    const { rerender } = renderPage(<MarketsStrip settings={{}} />);
    expect(screen.queryByTestId("markets-strip")).toBeNull();
    rerender(<MarketsStrip settings={{ market_indicators: cache, market_strip_hidden: "1" }} />);
    expect(screen.queryByTestId("markets-strip")).toBeNull();
    rerender(<MarketsStrip settings={{ market_indicators: cache }} />);
    expect(screen.getByTestId("markets-strip")).toHaveTextContent("Nifty 50");
    expect(screen.getByTestId("markets-strip")).toHaveTextContent("24,000.00");
    expect(screen.getByTitle("Sensex · couldn't be fetched")).toBeInTheDocument();
    // How old the figures are is said on the strip itself.
    expect(screen.getByTestId("markets-strip")).toHaveTextContent(/Close or last price on 30 Jun/);
  });
});

describe("filled cards", () => {
  it.each([
    [1, "1 asset class"],
    [2, "2 asset classes"],
  ] as const)("counts the classes where it sits: %i", (n, text) => {
    const allocation = (["fixed", "mf_equity"] as const).slice(0, n).map((key) => ({ key, label: key, value: 100, pct: 100 / n }));
    renderPage(<WhereItSitsCard allocation={allocation} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("lists events with their day tiles and amounts, at most six", () => {
    const events = Array.from({ length: 8 }, (_, i) => ({
      date: `2025-07-${String(10 + i).padStart(2, "0")}`,
      title: `FD ${i}`,
      detail: "Matures",
      amount: i === 0 ? null : 1_00_000,
      kind: "maturity" as const,
      to: "/fixed/1",
    }));
    renderPage(<ComingUpCard events={events} />);
    expect(screen.getAllByRole("link")).toHaveLength(6);
    expect(screen.getByRole("link", { name: /FD 0/ })).toHaveTextContent("—");
    expect(screen.getByRole("link", { name: /FD 1/ })).toHaveTextContent("₹1.00 L");
  });

  it("shows the share complete, the first open checks and then the done ones", () => {
    const checks = [
      { id: "a", label: "Add nominees", detail: "2 holdings", done: false, to: "/fixed" },
      { id: "b", label: "Import a CAS", detail: "", done: true, to: "/import" },
    ];
    renderPage(<LedgerCompletenessCard p={{ completeness: 0.504, checks }} />);
    expect(screen.getByText("50%")).toBeInTheDocument();
    expect(screen.getByText("1 thing to tidy up")).toBeInTheDocument();
    expect(screen.getAllByRole("link").map((l) => l.textContent)).toEqual(["Add nominees2 holdings", "Import a CAS"]);
  });
});

describe.skipIf(!haveSchema)("ThisMonthCard", () => {
  let shell: FakeShell;
  afterEach(() => shell.remove());
  const show = (seed: boolean) => {
    const db = openLedger();
    if (seed) seedFamily(db);
    shell = installFakeShell(sqlHandlers(db));
    return renderPage(
      <AppProvider lock={async () => {}}>
        <ThisMonthCard />
      </AppProvider>,
    );
  };

  it("with income, says what was left over", async () => {
    show(true);
    expect(await screen.findByRole("heading", { name: "This month" })).toBeInTheDocument();
    expect(screen.getByText(/left over after spending and investing|more went out than came in|income and outgoings matched/)).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /Cash flow/ })).toHaveAttribute("href", "/cashflow");
  });

  it("without income, asks for it", async () => {
    show(false);
    expect(await screen.findByRole("link", { name: "Add your income to see what's left over" })).toBeInTheDocument();
    expect(screen.getByText("—")).toBeInTheDocument();
  });
});
