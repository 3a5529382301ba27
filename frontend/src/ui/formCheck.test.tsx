import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { addDays, todayIso } from "@/engines/dates";
import { Field, TextArea, TextInput } from "./controls";
import { DateInput } from "./DateInput";
import { FormDialog } from "./FormDialog";

const iso = (d: string) => d.split("-").reverse().join("/");
const today = todayIso();

/** A dialog with one date field between two others, saving what its state holds. */
function DateForm({
  initial,
  onSave,
  ...limits
}: {
  initial: string;
  onSave: (date: string) => void;
  min?: string;
  max?: string;
  minError?: string;
  maxError?: string;
  required?: boolean;
}) {
  const [date, setDate] = useState(initial);
  const [name, setName] = useState("Asha");
  return (
    <FormDialog title="Edit" busy={false} error={null} saveLabel="Save" onSave={() => onSave(date)} onClose={() => {}}>
      <Field label="Name">
        <TextInput value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <Field label="On">
        <DateInput value={date} kind="ahead" onChange={setDate} {...limits} />
      </Field>
    </FormDialog>
  );
}

// typed: what the person types into the date field (already holding 2024-06-15), then Save.
// saved: what the form's save receives, or null when save must not run; message: the line shown.
test.each([
  { case: "below the range", typed: "31/12/2019", limits: { min: "2020-01-01" }, saved: null, message: "On or after 01/01/2020" },
  { case: "above the range", typed: iso(addDays(today, 1)), limits: { max: today }, saved: null, message: `On or before ${iso(today)}` },
  {
    case: "below the range, with the field's own words",
    typed: "01/01/2024",
    limits: { min: "2024-03-01", minError: "They can't move out before moving in" },
    saved: null,
    message: "They can't move out before moving in",
  },
  { case: "after today, own words", typed: iso(addDays(today, 3)), limits: { max: today, maxError: "Not after today" }, saved: null, message: "Not after today" },
  { case: "an impossible day", typed: "31/02/2026", limits: {}, saved: null, message: "Use DD/MM/YYYY" },
  { case: "partial text", typed: "12/0", limits: {}, saved: null, message: "Use DD/MM/YYYY" },
  { case: "letters", typed: "soon", limits: {}, saved: null, message: "Use DD/MM/YYYY" },
  { case: "empty where required", typed: "", limits: { required: true }, saved: null, message: "Enter the date" },
  { case: "empty where optional", typed: "", limits: {}, saved: "", message: null },
  { case: "a valid date, Save pressed while still typing", typed: "05/03/2025", limits: { min: "2020-01-01", max: today }, saved: "2025-03-05", message: null },
])("$case: the form receives $saved", async ({ typed, limits, saved, message }) => {
  const user = userEvent.setup();
  const onSave = vi.fn();
  render(<DateForm initial="2024-06-15" onSave={onSave} {...limits} />);
  const input = screen.getByLabelText("On");
  await user.clear(input);
  if (typed) await user.type(input, typed);
  // Save by keyboard focus would blur first; a click right after typing is the harder case.
  screen.getByRole("button", { name: "Save" }).click();
  await new Promise((r) => setTimeout(r, 0));
  if (saved === null) {
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(message!);
    expect(input).toHaveFocus();
    expect(input).toHaveAttribute("aria-invalid", "true");
  } else {
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(onSave).toHaveBeenCalledWith(saved);
    expect(screen.queryByRole("alert")).toBeNull();
  }
});

test("the message goes once the text is right, and the next save runs with the typed date", async () => {
  const user = userEvent.setup();
  const onSave = vi.fn();
  render(<DateForm initial="2024-06-15" onSave={onSave} min="2024-01-01" minError="Pick a date after 01/01/2024" />);
  const input = screen.getByLabelText("On");
  await user.clear(input);
  await user.type(input, "01/01/2023");
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(screen.getByRole("alert")).toHaveTextContent("Pick a date after 01/01/2024");
  await user.clear(input);
  await user.type(input, "02/01/2024");
  expect(screen.queryByRole("alert")).toBeNull();
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(onSave).toHaveBeenCalledWith("2024-01-02");
});

test("a moved limit is checked again on save: the earlier value does not slip through", async () => {
  const user = userEvent.setup();
  const onSave = vi.fn();
  function Range() {
    const [start, setStart] = useState("2024-01-01");
    const [end, setEnd] = useState("2024-06-30");
    return (
      <FormDialog title="Range" busy={false} error={null} saveLabel="Save" onSave={() => onSave(start, end)} onClose={() => {}}>
        <Field label="From">
          <DateInput value={start} kind="ahead" onChange={setStart} />
        </Field>
        <Field label="Ended on">
          <DateInput value={end} kind="ahead" onChange={setEnd} min={start} minError="Must be after the start" />
        </Field>
      </FormDialog>
    );
  }
  render(<Range />);
  await user.clear(screen.getByLabelText("From"));
  await user.type(screen.getByLabelText("From"), "01/08/2024");
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(onSave).not.toHaveBeenCalled();
  expect(screen.getByRole("alert")).toHaveTextContent("Must be after the start");
  expect(screen.getByLabelText("Ended on")).toHaveFocus();
});

test("focus goes to the first field in error, in the order they are shown", async () => {
  const user = userEvent.setup();
  const onSave = vi.fn();
  render(
    <FormDialog title="Two" busy={false} error={null} saveLabel="Save" onSave={onSave} onClose={() => {}}>
      <Field label="First">
        <DateInput value="" kind="ahead" onChange={() => {}} required />
      </Field>
      <Field label="Second">
        <DateInput value="" kind="ahead" onChange={() => {}} required="Enter the move-in date" />
      </Field>
    </FormDialog>,
  );
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(screen.getAllByRole("alert").map((a) => a.textContent)).toEqual(["Enter the date", "Enter the move-in date"]);
  expect(screen.getByLabelText("First")).toHaveFocus();
  expect(onSave).not.toHaveBeenCalled();
});

test("a form's own field error takes focus after its save refuses", async () => {
  const user = userEvent.setup();
  function Own() {
    const [error, setError] = useState("");
    const [amount, setAmount] = useState("");
    return (
      <FormDialog title="Own" busy={false} error={null} saveLabel="Save" onSave={() => setError("Enter the amount")} onClose={() => {}}>
        <Field label="Name">
          <TextInput defaultValue="x" />
        </Field>
        <Field label="Amount" error={error}>
          <TextInput value={amount} onChange={(e) => setAmount(e.target.value)} />
        </Field>
      </FormDialog>
    );
  }
  render(<Own />);
  await user.click(screen.getByRole("button", { name: "Save" }));
  expect(screen.getByLabelText("Amount")).toHaveFocus();
});

describe("text length", () => {
  function Named({ onSave, area = false }: { onSave: (v: string) => void; area?: boolean }) {
    const [name, setName] = useState("");
    return (
      <FormDialog title="Naming" busy={false} error={null} saveLabel="Save" onSave={() => onSave(name)} onClose={() => {}}>
        <Field label="Name">
          {area ? <TextArea value={name} onChange={(e) => setName(e.target.value)} /> : <TextInput value={name} onChange={(e) => setName(e.target.value)} />}
        </Field>
      </FormDialog>
    );
  }

  test.each([
    { control: "name", area: false, max: 200, message: "Use at most 200 characters" },
    { control: "note", area: true, max: 5000, message: "Use at most 5,000 characters" },
  ])("a $control past $max characters is kept whole, refused with a message, then saved once short enough", async ({ area, max, message }) => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<Named onSave={onSave} area={area} />);
    const field = screen.getByLabelText("Name");
    field.focus();
    await user.paste("a".repeat(max + 1));
    expect(field).toHaveValue("a".repeat(max + 1));
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).not.toHaveBeenCalled();
    expect(field).toHaveFocus();
    await user.type(field, "{Backspace}");
    expect(screen.queryByRole("alert")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith("a".repeat(max));
  });
});

test("Enter in a form inside the dialog saves through the same checks as the button", async () => {
  const user = userEvent.setup();
  const onSave = vi.fn();
  function Inner() {
    const [name, setName] = useState("");
    return (
      <FormDialog title="Inner" busy={false} error={null} saveLabel="Save" onSave={() => onSave(name)} onClose={() => {}}>
        <form onSubmit={() => onSave("bypassed")}>
          <Field label="Name">
            <TextInput value={name} onChange={(e) => setName(e.target.value)} />
          </Field>
          <Field label="On">
            <DateInput value="" kind="ahead" onChange={() => {}} required />
          </Field>
          <button type="submit" hidden />
        </form>
      </FormDialog>
    );
  }
  render(<Inner />);
  await user.type(screen.getByLabelText("Name"), "Asha{Enter}");
  expect(onSave).not.toHaveBeenCalled();
  expect(screen.getByRole("alert")).toHaveTextContent("Enter the date");
  expect(screen.getByLabelText("On")).toHaveFocus();
});
