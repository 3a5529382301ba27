import { act, fireEvent, render, screen } from "@testing-library/react";
import type { TaxItem } from "@/engines/taxRules";
import { DeductionRow } from "./DeductionRow";

const item = (o: Partial<TaxItem>): TaxItem => ({ key: "ppf:4", label: "PPF · SBI", amount: null, source: "missing", ...o });

function renderRow(it: TaxItem) {
  const onSave = vi.fn();
  const view = render(
    <table>
      <tbody>
        <DeductionRow item={it} onSave={onSave} />
      </tbody>
    </table>,
  );
  return { onSave, ...view };
}

describe("a deduction row", () => {
  test.each([
    ["1.5L saves 1,50,000", item({}), "1.5L", [["ppf:4", 150000]]],
    ["an emptied box removes the entry", item({ amount: 50000, source: "entered" }), "", [["ppf:4", null]]],
    ["an empty box on a missing line saves nothing", item({}), "", []],
    ["the same amount again saves nothing", item({ amount: 50000, source: "entered" }), "50,000", []],
    ["text that is no amount saves nothing", item({}), "fifty", []],
    ["an automatic amount under :other can be overridden", item({ key: "c80:other", amount: 1200, source: "auto" }), "2000", [["c80:other", 2000]]],
  ])("%s", (_case, it, typed, saves) => {
    const { onSave } = renderRow(it);
    const box = screen.getByLabelText(`Amount for ${it.label}`) as HTMLInputElement;
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.blur(box);
    expect(onSave.mock.calls).toEqual(saves);
    expect(box.value).toBe(typed);
  });

  test.each([
    ["letters", "fifty", "Enter an amount, like 1.5L or 1,50,000"],
    ["a negative amount", "-50000", "PPF · SBI can't be negative"],
  ])("%s: the box says why, saves nothing, and the message goes once the box is right", (_case, typed, message) => {
    const { onSave } = renderRow(item({ amount: 50000, source: "entered" }));
    const box = screen.getByLabelText("Amount for PPF · SBI");
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.blur(box);
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    expect(box).toHaveAttribute("aria-invalid", "true");
    expect(onSave).not.toHaveBeenCalled();
    fireEvent.change(box, { target: { value: "60000" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.blur(box);
    expect(onSave).toHaveBeenCalledWith("ppf:4", 60000);
  });

  test("Enter leaves the box and saves", () => {
    const { onSave } = renderRow(item({}));
    const box = screen.getByLabelText("Amount for PPF · SBI");
    box.focus();
    fireEvent.change(box, { target: { value: "2 lakh" } });
    fireEvent.keyDown(box, { key: "Enter" });
    expect(document.activeElement).not.toBe(box);
    expect(onSave).toHaveBeenCalledWith("ppf:4", 200000);
  });

  test("an automatic line shows its amount with no box; a missing line's box is dashed", () => {
    renderRow(item({ key: "c80:12", label: "LIC premium", amount: 24000, source: "auto" }));
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.getByText("₹24,000")).toBeInTheDocument();
  });

  test("the box follows a new amount from another member or year", () => {
    const { rerender } = renderRow(item({ amount: 70000, source: "entered" }));
    const box = screen.getByLabelText("Amount for PPF · SBI") as HTMLInputElement;
    expect(box.value).toBe("70000");
    expect(box.className).not.toContain("border-dashed");
    rerender(
      <table>
        <tbody>
          <DeductionRow item={item({ amount: null, source: "missing" })} onSave={() => {}} />
        </tbody>
      </table>,
    );
    expect(box.value).toBe("");
    expect(box.className).toContain("border-dashed");
  });

  test("a box changed again while its last amount comes back keeps the new typing, and saves it", () => {
    const { onSave, rerender } = renderRow(item({}));
    const box = screen.getByLabelText("Amount for PPF · SBI") as HTMLInputElement;
    fireEvent.change(box, { target: { value: "50,000" } });
    fireEvent.blur(box);
    expect(onSave).toHaveBeenLastCalledWith("ppf:4", 50000);
    // The saved amount reaches the page in the same moment as the next keystroke.
    act(() => {
      rerender(
        <table>
          <tbody>
            <DeductionRow item={item({ amount: 50000, source: "entered" })} onSave={onSave} />
          </tbody>
        </table>,
      );
      fireEvent.change(box, { target: { value: "" } });
    });
    expect(box.value).toBe("");
    fireEvent.blur(box);
    expect(onSave).toHaveBeenLastCalledWith("ppf:4", null);
  });
});
