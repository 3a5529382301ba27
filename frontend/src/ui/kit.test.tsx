import { render, screen } from "@testing-library/react";
import { Avatar, initials, SignedValue } from "./controls";
import { allocation, SummaryBlock } from "./layout";
import { Logo } from "./Logo";

test.each([
  ["ravi kumar sharma", "RK"],
  ["Asha", "A"],
  ["  vikram   rao ", "VR"],
])("initials of %j are %s", (name, out) => {
  expect(initials(name)).toBe(out);
});

test("Avatar sizes its initials to the circle", () => {
  const { container } = render(<Avatar name="ravi kumar" size={30} color="#3B6FC4" />);
  const el = container.firstElementChild as HTMLElement;
  expect(el).toHaveTextContent("RK");
  expect(el.style.fontSize).toBe("12px");
});

test.each([
  ["a gain", 1200, "1,200", "up"],
  ["a loss", -350, "350", "dn"],
  ["a loss of paise written as 0", -0.005, "0", "text-muted"],
  ["a return written −0.0%", -0.00001, ["−", "0.0%"], "text-muted"],
  ["an element inside: the value decides", -2, <b key="b">2</b>, "dn"],
  ["no value", null, "—", "text-muted"],
])("SignedValue paints %s", (_, value, children, cls) => {
  const { container } = render(<SignedValue value={value}>{children}</SignedValue>);
  expect(container.firstElementChild).toHaveClass(cls);
});

describe("SummaryBlock", () => {
  test("one positive item draws no bar; negatives count as zero", () => {
    render(
      <SummaryBlock
        kpis={[{ label: "Net worth", value: "₹1.00 L" }]}
        alloc={[
          { key: "a", label: "Stocks", value: 100 },
          { key: "b", label: "Loan", value: -50 },
        ]}
      />,
    );
    expect(screen.queryByRole("img")).toBeNull();
  });

  test("the bar's label lists each item's share, largest first", () => {
    render(
      <SummaryBlock
        kpis={[]}
        alloc={[
          { key: "a", label: "Stocks", value: 25 },
          { key: "b", label: "Property", value: 75 },
          { key: "c", label: "Loan", value: -40 },
        ]}
      />,
    );
    expect(screen.getByRole("img")).toHaveAttribute("aria-label", "Property 75%, Stocks 25%");
  });

  test("items without a colour take the palette by their position in the list", () => {
    const { shown } = allocation([
      { key: "a", label: "A", value: 1 },
      { key: "b", label: "B", value: 2, color: "red" },
      { key: "c", label: "C", value: 3 },
    ]);
    expect(shown.map((i) => [i.key, i.color])).toEqual([
      ["c", "var(--cat-equity)"],
      ["b", "red"],
      ["a", "var(--cat-stocks)"],
    ]);
  });
});

test("Logo is one image named Brisvale with the wordmark sized to its height", () => {
  render(<Logo height={30} />);
  const logo = screen.getByRole("img", { name: "Brisvale" });
  expect(logo.style.gap).toBe("13px");
  expect(screen.getByText("Brisvale")).toHaveStyle({ fontSize: "25px" });
});
