import { fireEvent, render, screen } from "@testing-library/react";
import { HoldingsTable } from "./HoldingsTable";
import type { HoldingsTableRow } from "./holdingsRows";

const row = (id: number, due: string): HoldingsTableRow => ({
  id,
  name: `FD ${id}`,
  memberId: 1,
  closed: false,
  due,
  value: 1_00_000,
  search: `fd ${id}`,
  groups: {},
});

describe("a month picked on the ladder", () => {
  it.each([
    ["a block of two rows", [row(1, "2030-03-15"), row(2, "2031-06-01")]],
    ["a block of five rows", [1, 2, 3, 4, 5].map((i) => row(i, `203${i}-03-15`))],
  ])("shows its chip with a way to clear it in %s", (_, rows) => {
    const onMonth = vi.fn();
    render(
      <HoldingsTable
        rows={rows}
        columns={[]}
        members={[{ id: 1, name: "Asha" }]}
        wholeFamily={false}
        noun={["scheme", "schemes"]}
        nameCell={(r) => r.name}
        onOpen={() => undefined}
        hasDue
        month="2029-12"
        onMonth={onMonth}
      />,
    );
    expect(screen.getByText("No schemes match these filters.")).toBeInTheDocument();
    expect(screen.getByText(/Maturing Dec 2029/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Clear month filter" }));
    expect(onMonth).toHaveBeenCalledWith(null);
  });
});

test("a long table draws each row once while it grows in slices", async () => {
  const rows = Array.from({ length: 120 }, (_, i) => row(i + 1, "2030-03-15"));
  const cols = [{ key: "value", label: "Value", r: true, sort: (r: HoldingsTableRow) => r.value, render: (r: HoldingsTableRow) => r.value }];
  const drawn = vi.fn((r: HoldingsTableRow) => r.name);
  render(<HoldingsTable rows={rows} columns={cols} members={[]} wholeFamily={false} noun={["deposit", "deposits"]} nameCell={drawn} onOpen={() => undefined} />);
  expect(await screen.findByText("FD 120")).toBeInTheDocument();
  expect(drawn).toHaveBeenCalledTimes(120);
});
