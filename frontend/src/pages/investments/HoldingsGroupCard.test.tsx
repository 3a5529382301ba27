import { screen } from "@testing-library/react";
import { buildPortfolio } from "@/engines/portfolio";
import { emptySnapshot, instrument, txn } from "@/test/ledgerSnapshot";
import { renderPage } from "@/test/render";
import { HoldingsGroupCard } from "./HoldingsGroupCard";

// Counts the rows drawn: each draws its holding's short name once.
const drawn = vi.hoisted(() => ({ names: 0 }));
vi.mock("@/engines/displayNames", async (original) => {
  const real = await original<typeof import("@/engines/displayNames")>();
  return {
    ...real,
    shortDisplayName: (name: string) => {
      drawn.names += 1;
      return real.shortDisplayName(name);
    },
  };
});

test("a long list draws each of its rows once", async () => {
  const N = 120;
  const ids = Array.from({ length: N }, (_, i) => i + 1);
  const raw = emptySnapshot({
    instruments: ids.map((id) => instrument(id)),
    txns: ids.map((id) => txn(id, 1, "2024-04-01", 10, 1000 * id)),
  });
  const rows = buildPortfolio(raw, null, "2025-06-30").positions;
  drawn.names = 0;
  renderPage(
    <HoldingsGroupCard
      group={{ key: "all", title: "Shares", type: null, rows }}
      sold={false}
      share=""
      wholeFamily
      byType={false}
      members={[]}
      sort={{ key: "value", dir: "desc" }}
      onSort={() => {}}
    />,
  );
  expect(await screen.findByText(rows[N - 1].instrument.name)).toBeInTheDocument();
  expect(screen.getAllByRole("row")).toHaveLength(N + 1);
  expect(drawn.names).toBe(N);
});
