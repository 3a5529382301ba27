import { fireEvent, render, screen } from "@testing-library/react";
import type { Track } from "@/engines/growth";
import { BarList } from "./BarList";
import { CashFlowMonthsChart } from "./CashFlowMonthsChart";
import { DotAllocation } from "./DotAllocation";
import { GrowthByYearChart } from "./GrowthByYearChart";
import { HoldingChart } from "./HoldingChart";
import { LoanBalanceChart } from "./LoanBalanceChart";
import { LoanYearsChart } from "./LoanYearsChart";
import { NetWorthChart, netWorthPoints } from "./NetWorthChart";
import { PathsChart } from "./PathsChart";
import { Treemap } from "./Treemap";
import { WealthChart } from "./WealthChart";

const year = (label: string) => ({ label, netIn: 0, growth: 0.2, start: 0, end: 0.2, ret: null, partial: false });
const month = (key: string) => ({ key, income: 0, otherIn: 0, dues: 0, sips: 0, items: [] });

describe("empty charts say why", () => {
  const none: Track[] = [];
  it.each([
    ["wealth", <WealthChart tracks={none} asOf="2025-06-30" />, "Your wealth chart appears once there is some history."],
    ["net worth", <NetWorthChart drawn={netWorthPoints(none, none, "2025-06-30")} />, "Your net worth chart appears once there is some history."],
    ["paths", <PathsChart paths={[{ label: "Fund", points: [{ date: "2025-01-01", value: 1 }] }]} />, "Not enough history to chart yet."],
    ["holding", <HoldingChart points={[]} labels={["Fund"]} />, "Not enough history to chart yet."],
    ["loan", <LoanBalanceChart points={[]} asOf="2025-06-30" />, "Not enough of a schedule to chart yet."],
    ["holding with one point", <HoldingChart points={[{ date: "2025-01-31", value: 1000, invested: 1000 }]} labels={["Fund"]} />, "Not enough history to chart yet."],
    ["loan with one point", <LoanBalanceChart points={[{ date: "2025-01-31", actual: 5_00_000, plan: 5_00_000 }]} asOf="2025-06-30" />, "Not enough of a schedule to chart yet."],
    ["growth by year with nothing grown", <GrowthByYearChart rows={[year("FY 2024-25"), year("FY 2025-26")]} />, "Growth by year appears once there is some history."],
    ["growth by year without years", <GrowthByYearChart rows={[]} />, "Growth by year appears once there is some history."],
    ["twelve months with nothing due", <CashFlowMonthsChart months={[month("2026-01"), month("2026-02")]} />, "Nothing is scheduled to come in or go out."],
    ["loan years with nothing paid", <LoanYearsChart rows={[]} />, "Nothing paid or due yet."],
  ])("%s", (_, chart, text) => {
    render(chart);
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});

describe("DotAllocation", () => {
  const items = [
    { key: "stocks", label: "Stocks & ETFs", value: 40_00_000, pct: 0.4 },
    { key: "fixed", label: "FDs & bonds", value: 30_00_000, pct: 0.3 },
    { key: "real_estate", label: "Real estate", value: 20_00_000, pct: 0.2 },
    { key: "gold", label: "Gold", value: 6_00_000, pct: 0.06 },
    { key: "cash", label: "Cash & savings", value: 3_00_000, pct: 0.03 },
    { key: "other", label: "Other", value: 1_00_000, pct: 0.01 },
  ];

  it("draws 100 dots, lists four classes and folds the rest into one row", () => {
    const onPick = vi.fn();
    const { container } = render(<DotAllocation items={items} onPick={onPick} />);
    expect(screen.getByRole("img").getAttribute("aria-label")).toBe(
      "Allocation, one dot per 1% of assets: Stocks & ETFs 40%, FDs & bonds 30%, Real estate 20%, Gold 6%, Cash & savings 3%, Other 1%",
    );
    expect(container.querySelectorAll("[role=img] > span")).toHaveLength(100);
    expect(screen.getByText("1 dot = 1% · ₹1.00 L")).toBeInTheDocument();
    expect(screen.getAllByRole("button")).toHaveLength(4);
    expect(screen.getByText("+2 more").closest("li")).toHaveAttribute("title", "Cash & savings ₹3.00 L\nOther ₹1.00 L");
    fireEvent.click(screen.getByRole("button", { name: /Real estate/ }));
    expect(onPick).toHaveBeenCalledWith("real_estate");
  });

  it("draws nothing when no class holds money", () => {
    const { container } = render(<DotAllocation items={[{ key: "gold", label: "Gold", value: 0, pct: 0 }]} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("Treemap", () => {
  const tile = (key: string, value: number) => ({ key, name: key, who: "Asha", kind: "Equity funds", bucket: "mf_equity", value, xirr: 0.12 });

  it("gives one holding the whole canvas", () => {
    render(<Treemap items={[tile("A", 100)]} total={100} />);
    const box = screen.getByRole("button", { name: /^A/ });
    expect(box.style.left).toBe("0%");
    expect(parseFloat(box.style.width)).toBeCloseTo(100, 9);
    expect(box).toHaveAccessibleName("A · Asha · Equity funds · ₹100 (100%) · XIRR 12.0%");
  });

  it("puts a rest of half the value in the right half", () => {
    render(<Treemap items={[tile("A", 60), tile("B", 40)]} otherValue={100} otherCount={7} total={200} />);
    for (const name of ["A", "B"]) {
      const box = screen.getByRole("button", { name: new RegExp(`^${name}`) });
      expect(parseFloat(box.style.left) + parseFloat(box.style.width)).toBeLessThanOrEqual(50.0001);
    }
    expect(screen.getByText("Other 7 holdings")).toBeInTheDocument();
    expect(screen.getByText("50% of assets")).toBeInTheDocument();
    expect(screen.getByTitle("7 more holdings, ₹100")).toBeInTheDocument();
  });
});

describe("BarList", () => {
  it("shows signed figures and bars against the largest, clickable only with an action", () => {
    const onClick = vi.fn();
    render(
      <BarList
        signed
        format={(v) => `${(v * 100).toFixed(1)}%`}
        items={[
          { key: "a", label: "Equity funds", sub: "₹12.0 L today", value: 0.15, onClick },
          { key: "b", label: "Gold", value: -0.05 },
        ]}
      />,
    );
    const [first, second] = screen.getAllByRole("button");
    expect(first).toHaveTextContent("15.0%");
    expect(second).toBeDisabled();
    expect(second.querySelector(".dn")).toHaveTextContent("5.0%");
    expect((second.querySelector(".bg-loss") as HTMLElement).style.width).toBe(`${(0.05 / 0.15) * 100}%`);
    fireEvent.click(first);
    expect(onClick).toHaveBeenCalled();
  });
});
