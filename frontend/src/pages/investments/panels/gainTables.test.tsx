import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { GainRow } from "@/engines/gains";
import { renderPage } from "@/test/render";
import { OpenLotsTable } from "./OpenLotsTable";
import { RealisedTable } from "./RealisedTable";

const row = (buyDate: string, sellDate: string, gain: number, patch: Partial<GainRow> = {}): GainRow => ({
  buyDate,
  sellDate,
  units: 10,
  cost: 1000,
  adjCost: 1000,
  proceeds: 1000 + gain,
  gain,
  term: "long",
  head: "ltcg_equity",
  rate: 0.125,
  fy: Number(sellDate.slice(0, 4)) - (sellDate.slice(5) < "04-01" ? 1 : 0),
  grandfathered: false,
  indexed: false,
  fmvMissing: false,
  unknownDate: false,
  folio: "",
  ...patch,
});

describe("the gains tables", () => {
  test("more than 12 lots over several years fold by the year of purchase, the newest open", async () => {
    const lots = [
      ...Array.from({ length: 10 }, (_, i) => row(`2023-0${(i % 9) + 1}-05`, "2025-06-30", 100)),
      ...Array.from({ length: 3 }, (_, i) => row(`2024-0${i + 5}-05`, "2025-06-30", -50, { term: "short", head: "stcg_equity", longOn: `2025-0${i + 5}-06` })),
    ];
    renderPage(<OpenLotsTable lots={lots} />);
    expect(screen.getByText("13 lots bought over 3 years. Pick a year to see its lots.")).toBeInTheDocument();
    expect(screen.getAllByRole("button", { name: /^FY / }).map((b) => [b.textContent, b.getAttribute("aria-expanded")])).toEqual([
      ["FY 2022-23 · 4 lots", "false"],
      ["FY 2023-24 · 6 lots", "false"],
      ["FY 2024-25 · 3 lots", "true"],
    ]);
    expect(screen.getByText("All short")).toBeInTheDocument();
    expect(screen.getAllByText("Short").length).toBe(3);
    await userEvent.setup().click(screen.getByRole("button", { name: "Expand all 3 years" }));
    expect(screen.getAllByText("Long")).toHaveLength(10);
  });

  test("sales show their head and rate; slab-rate sales show the member's slab; an old lot's 2018 value is marked", () => {
    renderPage(
      <RealisedTable
        slabRate={0.2}
        rows={[
          row("2017-05-01", "2024-08-01", 500, { adjCost: 1500, grandfathered: true }),
          row("2023-05-01", "2024-09-01", 300, { term: "short", head: "slab", rate: "slab" }),
          row("2023-05-01", "2024-03-01", 200, { term: "short", head: "stcg_equity", rate: 0.15 }),
        ]}
      />,
    );
    const cells = (text: string) => within(screen.getByText(text).closest("tr")!).getAllByRole("cell").map((c) => c.textContent);
    expect(cells("1 Aug 2024")).toEqual(["1 Aug 2024", "1 May 2017", "10", "1,5002018 FMV", "1,500", "+500", "LTCG 12.5%"]);
    expect(cells("1 Sep 2024").at(-1)).toBe("Slab slab 20%");
    expect(cells("1 Mar 2024").at(-1)).toBe("STCG 15%");
    expect(screen.getAllByRole("button", { name: /^FY / }).map((b) => b.textContent)).toEqual(["FY 2024-25 · 2 sales", "FY 2023-24 · 1 sale"]);
  });

  test("no sales yet", () => {
    renderPage(<RealisedTable rows={[]} slabRate={0.3} />);
    expect(screen.getByText("No sales yet.")).toBeInTheDocument();
  });
});
