import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { FormDialog } from "./FormDialog";

describe("FormDialog", () => {
  it("offers Delete only when it can delete, and holds Delete and save while busy", () => {
    const onSave = vi.fn();
    const onDelete = vi.fn();
    const onClose = vi.fn();
    const props = { title: "Edit", error: null, saveLabel: "Save changes", onSave, onClose, children: <input aria-label="Amount" /> };
    const { rerender } = render(<FormDialog {...props} busy={false} />);
    expect(screen.queryByRole("button", { name: "Delete" })).toBeNull();

    rerender(<FormDialog {...props} busy={false} onDelete={onDelete} />);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect([onDelete.mock.calls.length, onSave.mock.calls.length, onClose.mock.calls.length]).toEqual([1, 1, 1]);

    rerender(<FormDialog {...props} busy onDelete={onDelete} />);
    expect(screen.getByRole("button", { name: "Delete" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Save changes" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeEnabled();
  });

  it("shows the error under the fields and can hold save until the form is complete", () => {
    render(
      <FormDialog title="Add" busy={false} error="Enter the amount" saveLabel="Add" saveDisabled onSave={() => {}} onClose={() => {}}>
        <input aria-label="Amount" />
      </FormDialog>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("Enter the amount");
    expect(screen.getByRole("button", { name: "Add" })).toBeDisabled();
  });
});
