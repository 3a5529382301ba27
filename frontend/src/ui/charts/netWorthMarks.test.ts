import { loanMarks } from "./netWorthMarks";

describe("loanMarks", () => {
  const points = [
    { date: "2024-01-31", net: 50_00_000 },
    { date: "2024-02-29", net: 60_00_000 },
    { date: "2024-03-31", net: 1_00_00_000 },
  ];
  const loan = (label: string, money: Array<[string, number]>) => ({ label, money: money.map(([date, amount]) => ({ date, amount })) });

  it("marks a draw on the first point after it, with the sum of its draws in range", () => {
    expect(loanMarks([loan("Home loan", [["2024-02-10", 40_00_000], ["2024-03-05", 10_00_000]])], points, "2024-01-31", "2024-03-31")).toEqual([
      { date: "2024-02-29", label: "Home loan ₹50.0 L", amount: 50_00_000 },
    ]);
  });

  it.each([
    ["below 3 % of the peak net worth", [["2024-02-10", 2_99_000]] as Array<[string, number]>],
    ["before the range", [["2023-12-10", 40_00_000]] as Array<[string, number]>],
    ["after the date shown", [["2024-04-10", 40_00_000]] as Array<[string, number]>],
  ])("leaves out a draw %s", (_, money) => {
    expect(loanMarks([loan("Car loan", money)], points, "2024-01-31", "2024-03-31")).toEqual([]);
  });

  it("sorts the marks by date", () => {
    const marks = loanMarks(
      [loan("B", [["2024-03-02", 5_00_000]]), loan("A", [["2024-02-02", 5_00_000]])],
      points,
      "2024-01-31",
      "2024-03-31",
    );
    expect(marks.map((m) => m.label)).toEqual(["A ₹5.00 L", "B ₹5.00 L"]);
  });
});
