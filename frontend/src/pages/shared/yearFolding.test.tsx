import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useState } from "react";
import { nextSort, SortHeader, type SortState } from "@/ui/SortHeader";
import { ExpandAllToggle, groupByFy, useYearFolding, YearGroupRows } from "./yearFolding";

describe("groupByFy", () => {
  it("groups by financial year in the order the years first appear", () => {
    const rows = ["2025-04-01", "2025-03-31", "2024-06-01", "2025-12-31", "2023-01-05"].map((date, id) => ({ id, date }));
    expect(groupByFy(rows, (r) => r.date).map((g) => [g.fy, g.rows.map((r) => r.id)])).toEqual([
      [2025, [0, 3]],
      [2024, [1, 2]],
      [2022, [4]],
    ]);
  });
});

describe("useYearFolding", () => {
  it.each([
    ["starts with the largest year open", [], [false, false, true]],
    ["toggles one year alone", ["toggle 2023"], [true, false, true]],
    ["closing the open year leaves none open", ["toggle 2025"], [false, false, false]],
    ["all open, toggling closes only that year", ["all", "toggle 2024"], [true, false, true]],
    ["showing the latest only goes back to the start", ["all", "toggle 2023", "latest"], [false, false, true]],
  ])("%s", (_, steps, open) => {
    const { result } = renderHook(() => useYearFolding([2023, 2024, 2025]));
    for (const s of steps) {
      act(() => {
        if (s === "all") result.current.setAll(true);
        else if (s === "latest") result.current.setAll(false);
        else result.current.toggle(Number(s.split(" ")[1]));
      });
    }
    expect([2023, 2024, 2025].map((y) => result.current.isOpen(y))).toEqual(open);
  });

  it("opens every year when asked at first", () => {
    const { result } = renderHook(() => useYearFolding([2020, 2021], true));
    expect(result.current.all).toBe(true);
    expect(result.current.isOpen(2020)).toBe(true);
  });
});

function Folded() {
  const rows = [
    { id: 1, date: "2025-05-01", amount: 100 },
    { id: 2, date: "2025-06-01", amount: 50 },
    { id: 3, date: "2024-05-01", amount: 10 },
  ];
  const groups = groupByFy(rows, (r) => r.date);
  const f = useYearFolding(groups.map((g) => g.fy));
  return (
    <>
      <ExpandAllToggle all={f.all} setAll={f.setAll} years={groups.length} />
      <table>
        <tbody>
          <YearGroupRows
            groups={groups}
            isOpen={f.isOpen}
            toggle={f.toggle}
            noun={["payout", "payouts"]}
            summary={(g) => <td>Σ {g.rows.reduce((s, r) => s + r.amount, 0)}</td>}
            row={(r) => (
              <tr key={r.id}>
                <td>row {r.id}</td>
              </tr>
            )}
          />
        </tbody>
      </table>
    </>
  );
}

describe("YearGroupRows and ExpandAllToggle", () => {
  it("shows the year rows with counts and totals, and opens the folded years", () => {
    render(<Folded />);
    expect(screen.getByRole("button", { name: /FY 2025-26 · 2 payouts/ })).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByRole("button", { name: /FY 2024-25 · 1 payout$/ })).toHaveAttribute("aria-expanded", "false");
    expect(screen.getByText("Σ 150")).toBeInTheDocument();
    expect(screen.getByText("row 1")).toBeInTheDocument();
    expect(screen.queryByText("row 3")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Expand all 2 years" }));
    expect(screen.getByText("row 3")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Show latest year only" }));
    expect(screen.queryByText("row 3")).toBeNull();
  });
});

type Key = "name" | "value";
function Sorted() {
  const [sort, setSort] = useState<SortState<Key>>({ key: "value", dir: "desc" });
  return (
    <table>
      <thead>
        <tr>
          <SortHeader sortKey="name" label="Name" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k, "asc"))} />
          <SortHeader sortKey="value" label="Value" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} right />
        </tr>
      </thead>
    </table>
  );
}

describe("SortHeader", () => {
  it("marks the sorted column and flips or moves the sort on click", () => {
    render(<Sorted />);
    const [name, value] = screen.getAllByRole("columnheader");
    expect(value).toHaveAttribute("aria-sort", "descending");
    expect(name).not.toHaveAttribute("aria-sort");
    fireEvent.click(screen.getByRole("button", { name: /Value/ }));
    expect(value).toHaveAttribute("aria-sort", "ascending");
    fireEvent.click(screen.getByRole("button", { name: /Name/ }));
    expect(name).toHaveAttribute("aria-sort", "ascending");
    expect(value).not.toHaveAttribute("aria-sort");
  });
});
