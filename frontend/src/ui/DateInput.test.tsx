import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { addDays, fmtDate, formatDateInput, setDateFormat, todayIso, type DateKind } from "@/engines/dates";
import { DateInput } from "./DateInput";
import { FormCheckScope, useCheckedSave } from "./formCheck";

function Harness({
  initial = "",
  onChange,
  kind = "ahead",
  ...rest
}: {
  initial?: string;
  onChange?: (d: string) => void;
  kind?: DateKind;
  min?: string;
  max?: string;
}) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <DateInput
        aria-label="Date"
        kind={kind}
        value={value}
        onChange={(d) => {
          onChange?.(d);
          setValue(d);
        }}
        {...rest}
      />
      <output data-testid="value">{value}</output>
    </>
  );
}

afterEach(() => setDateFormat("dd/mm/yyyy"));

test("shows the value in the user's format and follows a change of format", () => {
  render(<Harness initial="2025-03-31" />);
  const input = screen.getByLabelText("Date");
  expect(input).toHaveValue("31/03/2025");
  expect(input).toHaveAttribute("placeholder", "DD/MM/YYYY");
  expect(input).toHaveAttribute("inputmode", "numeric");
  act(() => setDateFormat("dd-mmm-yyyy"));
  expect(input).toHaveValue("31-Mar-2025");
  expect(input).toHaveAttribute("placeholder", "DD-Mon-YYYY");
});

test("a typed date is committed on Enter and rewritten in the format", async () => {
  const user = userEvent.setup();
  const onChange = vi.fn();
  render(
    <form onSubmit={() => onChange("submitted")}>
      <Harness onChange={onChange} />
    </form>,
  );
  await user.type(screen.getByLabelText("Date"), "5 march 25{Enter}");
  expect(onChange).toHaveBeenCalledWith("2025-03-05");
  expect(onChange).not.toHaveBeenCalledWith("submitted");
  expect(screen.getByLabelText("Date")).toHaveValue("05/03/2025");
});

test("an impossible day shows the format and keeps the old value", async () => {
  const user = userEvent.setup();
  const onChange = vi.fn();
  render(<Harness initial="2025-01-01" onChange={onChange} />);
  const input = screen.getByLabelText("Date");
  await user.clear(input);
  await user.type(input, "31/04/2025");
  await user.tab();
  expect(screen.getByRole("alert")).toHaveTextContent("Use DD/MM/YYYY");
  expect(onChange).not.toHaveBeenCalled();
  expect(screen.getByTestId("value")).toHaveTextContent("2025-01-01");
});

test("clearing a filled field sends an empty value", async () => {
  const user = userEvent.setup();
  const onChange = vi.fn();
  render(<Harness initial="2025-01-01" onChange={onChange} />);
  await user.clear(screen.getByLabelText("Date"));
  await user.tab();
  expect(onChange).toHaveBeenCalledWith("");
});

test("limits name the edge in the user's format", async () => {
  const user = userEvent.setup();
  const today = todayIso();
  const tomorrow = addDays(today, 1);
  render(<Harness max={today} min="2020-01-01" />);
  const input = screen.getByLabelText("Date");
  const [y, m, d] = tomorrow.split("-");
  await user.type(input, `${d}/${m}/${y}{Enter}`);
  const [ty, tm, td] = today.split("-");
  expect(screen.getByRole("alert")).toHaveTextContent(`On or before ${td}/${tm}/${ty}`);
  await user.clear(input);
  await user.type(input, "31/12/2019{Enter}");
  expect(screen.getByRole("alert")).toHaveTextContent("On or after 01/01/2020");
});

describe("calendar", () => {
  test("Alt + Arrow Down opens it on the value's month; keys move the focused day", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Harness initial="2025-01-31" onChange={onChange} />);
    const input = screen.getByLabelText("Date");
    input.focus();
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    const dialog = screen.getByRole("dialog", { name: "Choose a date" });
    expect(screen.getByRole("button", { name: "Open calendar" })).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByLabelText("Month")).toHaveValue("1");
    const day = (label: string) => screen.getByRole("button", { name: label });
    expect(day("31 Jan 2025")).toHaveAttribute("tabindex", "0");
    expect(day("30 Jan 2025")).toHaveAttribute("tabindex", "-1");

    fireEvent.keyDown(day("31 Jan 2025"), { key: "ArrowRight" });
    expect(screen.getByLabelText("Month")).toHaveValue("2");
    expect(day("1 Feb 2025")).toHaveFocus();
    fireEvent.keyDown(day("1 Feb 2025"), { key: "ArrowUp" });
    expect(day("25 Jan 2025")).toHaveFocus();
    fireEvent.keyDown(day("25 Jan 2025"), { key: "PageDown" });
    expect(day("25 Feb 2025")).toHaveFocus();

    fireEvent.click(day("25 Feb 2025"));
    expect(onChange).toHaveBeenCalledWith("2025-02-25");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(input).toHaveValue("25/02/2025");
    expect(dialog).not.toBeInTheDocument();
  });

  test("Page Down keeps the day clamped to the month; Escape closes", async () => {
    const user = userEvent.setup();
    render(<Harness initial="2024-01-31" />);
    await user.click(screen.getByRole("button", { name: "Open calendar" }));
    fireEvent.keyDown(screen.getByRole("button", { name: "31 Jan 2024" }), { key: "PageDown" });
    expect(screen.getByRole("button", { name: "29 Feb 2024" })).toHaveFocus();
    fireEvent.keyDown(screen.getByRole("button", { name: "29 Feb 2024" }), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test("weeks start on Monday and days outside the limits are disabled", async () => {
    const user = userEvent.setup();
    render(<Harness initial="2025-03-10" min="2025-03-05" max="2025-03-20" />);
    await user.click(screen.getByRole("button", { name: "Open calendar" }));
    const grid = screen.getByRole("grid");
    // 1 March 2025 is a Saturday: five blank cells before it.
    expect(grid.querySelectorAll(":scope > span")).toHaveLength(5);
    expect(screen.getByRole("button", { name: "4 Mar 2025" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "5 Mar 2025" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "21 Mar 2025" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "10 Mar 2025" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("button", { name: "Today" })).toBeDisabled();
  });

  test("a mouse-down outside closes it", async () => {
    const user = userEvent.setup();
    render(
      <>
        <Harness initial="2025-03-10" />
        <p>elsewhere</p>
      </>,
    );
    await user.click(screen.getByRole("button", { name: "Open calendar" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

/** A form with one date field: what Save hands on, or nothing when the field refuses. */
function DateForm({ kind, start, maxError, onSave }: { kind: DateKind; start: string; maxError?: string; onSave: (date: string) => void }) {
  const [value, setValue] = useState("");
  const checked = useCheckedSave(() => onSave(value));
  return (
    <FormCheckScope scope={checked.scope}>
      <DateInput aria-label="Date" kind={kind} value={value} onChange={setValue} min={start} minError="Can't be before it started" maxError={maxError} />
      <button type="button" onClick={checked.save}>
        Save
      </button>
    </FormCheckScope>
  );
}

describe("date kinds", () => {
  const today = todayIso();
  const tomorrow = addDays(today, 1);
  const start = addDays(today, -30);
  const before = addDays(start, -1);
  const typed = (iso: string) => formatDateInput(iso, "dd/mm/yyyy");
  const saved = (iso: string) => ({ saved: iso, message: null });
  const refused = (message: string) => ({ saved: null, message });

  // For each kind: what a person types, and what the form then receives or the words it shows.
  test.each<[DateKind, string, string, { saved: string | null; message: string | null }]>([
    ["happened", "today", typed(today), saved(today)],
    ["happened", "tomorrow", typed(tomorrow), refused(`On or before ${typed(today)}`)],
    ["happened", "a day before the holding's start", typed(before), refused("Can't be before it started")],
    ["happened", "31 April", "31/04/2025", refused("Use DD/MM/YYYY")],
    ["ahead", "today", typed(today), saved(today)],
    ["ahead", "tomorrow", typed(tomorrow), saved(tomorrow)],
    ["ahead", "a day before the holding's start", typed(before), refused("Can't be before it started")],
    ["ahead", "31 April", "31/04/2025", refused("Use DD/MM/YYYY")],
  ])("%s, %s", async (kind, _, text, want) => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<DateForm kind={kind} start={start} onSave={onSave} />);
    const input = screen.getByLabelText("Date");
    await user.type(input, text);
    await user.click(screen.getByRole("button", { name: "Save" }));
    if (want.saved) {
      await waitFor(() => expect(onSave).toHaveBeenCalledWith(want.saved));
      expect(screen.queryByRole("alert")).toBeNull();
    } else {
      expect(screen.getByRole("alert")).toHaveTextContent(want.message!);
      expect(input).toHaveFocus();
      expect(onSave).not.toHaveBeenCalled();
    }
  });

  test("a date that happened takes the field's own words, and the calendar offers no day after today", async () => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    render(<DateForm kind="happened" start="2020-01-01" maxError="Redeemed on or before today" onSave={onSave} />);
    await user.type(screen.getByLabelText("Date"), typed(tomorrow));
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Redeemed on or before today");
    // Corrected, the message goes and the form receives the date.
    await user.clear(screen.getByLabelText("Date"));
    await user.type(screen.getByLabelText("Date"), typed(today));
    expect(screen.queryByRole("alert")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSave).toHaveBeenCalledWith(today));

    await user.click(screen.getByRole("button", { name: "Open calendar" }));
    expect(screen.getByRole("button", { name: fmtDate(today) })).toBeEnabled();
    if (tomorrow.slice(0, 7) === today.slice(0, 7)) expect(screen.getByRole("button", { name: fmtDate(tomorrow) })).toBeDisabled();
  });
});
