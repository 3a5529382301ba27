import { screen, within } from "@testing-library/react";
import { AS_OF, seedFamily } from "@/test/familyLedger";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { CapitalGainsTab } from "./CapitalGainsTab";

describe.skipIf(!haveSchema)("the capital-gains tab", () => {
  const ledger = withLedger();
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(`${AS_OF}T10:00:00`));
    seedFamily(ledger.db);
  });
  afterEach(() => vi.useRealTimers());

  test("a year's sale is grouped under its head with the loss and links to its holding", async () => {
    renderPage(<CapitalGainsTab memberId={2} memberName="Meera" fy={2024} />);
    const sold = (await screen.findByRole("heading", { name: "Sold in FY 2024-25" })).closest("section")!;
    expect(within(sold).getByText("1 lot · oldest units sold first")).toBeInTheDocument();
    expect(within(sold).getByText("Short-term on equity (old 111A)")).toBeInTheDocument();
    expect(within(sold).getByRole("link", { name: "Infosys Ltd" })).toHaveAttribute("href", "/investments/2-2");
    expect(within(sold).getByText("31 Mar 2025")).toBeInTheDocument();
    expect(within(sold).getByText("Estimated tax")).toBeInTheDocument();
  });

  test("a year without sales says so", async () => {
    renderPage(<CapitalGainsTab memberId={1} memberName="Ravi" fy={2023} />);
    expect(await screen.findByText("Nothing sold in FY 2023-24.")).toBeInTheDocument();
    expect(screen.getByText("No sales")).toBeInTheDocument();
  });
});
