import { fireEvent, screen, waitFor } from "@testing-library/react";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { IncomeEditor } from "./IncomeEditor";

const MEMBERS = [
  { id: 1, name: "Asha" },
  { id: 2, name: "Ravi" },
];

const field = (label: string) => screen.getByLabelText(label, { exact: false }) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const stored = (db: ReturnType<typeof withLedger>["db"]) =>
  db.prepare("SELECT member_id, kind, name, amount, frequency, start, end_date, data FROM income").all() as Array<Record<string, unknown>>;

describe.skipIf(!haveSchema)("the income editor", () => {
  const ledger = withLedger();
  beforeEach(() => {
    ledger.db.prepare("INSERT INTO members(id, name) VALUES (1, 'Asha'), (2, 'Ravi')").run();
  });

  test("a salary typed as 1.85 lakh a month is saved as 1,85,000 with its raise", async () => {
    const onClose = vi.fn();
    renderPage(<IncomeEditor initial={{ kind: "salary", frequency: "monthly", member_id: 2 }} members={MEMBERS} onClose={onClose} />);
    expect(screen.getByRole("heading", { name: "Add income" })).toBeInTheDocument();
    type("Name", "  Infosys salary ");
    type("Take-home amount", "1.85 lakh");
    fireEvent.click(screen.getByRole("button", { name: "Add raise" }));
    fireEvent.click(screen.getByRole("button", { name: "Add raise" }));
    const dates = screen.getAllByLabelText("Raise from");
    const amounts = screen.getAllByLabelText("New amount");
    fireEvent.change(dates[0], { target: { value: "01/04/2027" } });
    fireEvent.blur(dates[0]);
    fireEvent.change(amounts[0], { target: { value: "2L" } });
    fireEvent.change(amounts[1], { target: { value: "2.5L" } }); // no date: not saved
    fireEvent.click(screen.getByRole("button", { name: "Add income" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [row] = stored(ledger.db);
    expect(row).toMatchObject({ member_id: 2, kind: "salary", name: "Infosys salary", amount: 185000, frequency: "monthly", end_date: null });
    expect(JSON.parse(String(row.data))).toEqual({ raises: [{ from: "2027-04-01", amount: 200000 }] });
  });

  test.each([
    ["a blank name", "", "1000", "Give it a name, like “Infosys salary”."],
    ["an unreadable amount", "Rent", "lots", "Enter the take-home amount."],
    ["a zero amount", "Rent", "0", "Enter the take-home amount."],
  ])("%s stops the save", async (_case, name, amount, message) => {
    renderPage(<IncomeEditor initial={{ kind: "salary", frequency: "monthly", member_id: null }} members={MEMBERS} onClose={() => {}} />);
    type("Name", name);
    type("Take-home amount", amount);
    fireEvent.click(screen.getByRole("button", { name: "Add income" }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(stored(ledger.db)).toHaveLength(0);
  });

  test("choosing a bonus makes it a one-off: received on, no end date, no raises", async () => {
    renderPage(<IncomeEditor initial={{ kind: "salary", frequency: "monthly", member_id: 1 }} members={MEMBERS} onClose={() => {}} />);
    expect(screen.getByText("Raises")).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("Kind"), { target: { value: "bonus" } });
    expect((screen.getByLabelText("How often") as HTMLSelectElement).value).toBe("once");
    expect(field("Amount received")).toBeInTheDocument();
    expect(screen.getByLabelText("Received on")).toBeInTheDocument();
    expect(screen.queryByText("Raises")).toBeNull();
    expect(screen.queryByLabelText("Ended on", { exact: false })).toBeNull();
    expect([...(screen.getByLabelText("Kind") as HTMLSelectElement).options].map((o) => o.text)).toEqual([
      "Salary", "Bonus", "Rent", "Pension", "Business / freelance", "Other",
    ]);
    expect([...(screen.getByLabelText("How often") as HTMLSelectElement).options].map((o) => o.text)).toEqual([
      "Monthly", "Quarterly", "Half-yearly", "Yearly", "One-off",
    ]);
  });

  test("a rent row is tied to the property chosen", async () => {
    ledger.db.prepare("INSERT INTO assets(id, member_id, type, name) VALUES (9, 1, 'real_estate', 'Flat · Pune')").run();
    const onClose = vi.fn();
    renderPage(<IncomeEditor initial={{ kind: "salary", frequency: "monthly", member_id: 1 }} members={MEMBERS} onClose={onClose} />);
    expect(screen.queryByLabelText("From property")).toBeNull();
    fireEvent.change(screen.getByLabelText("Kind"), { target: { value: "rent" } });
    await screen.findByRole("option", { name: "Flat · Pune" });
    fireEvent.change(screen.getByLabelText("From property"), { target: { value: "9" } });
    type("Name", "Flat rent");
    type("Take-home amount", "32,000");
    fireEvent.click(screen.getByRole("button", { name: "Add income" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(JSON.parse(String(stored(ledger.db)[0].data))).toEqual({ property_id: 9, raises: [] });
  });

  test("editing a rent row into a one-off salary keeps its other keys and drops property, raises and end", async () => {
    ledger.db
      .prepare("INSERT INTO income(id, member_id, kind, name, amount, frequency, start, end_date, data) VALUES (5, 1, 'rent', 'Flat rent', 30000, 'monthly', '2025-01-01', '2026-12-31', ?)")
      .run(JSON.stringify({ property_id: 9, tenant: { name: "K" }, overrides: { "2025-05": 0 }, raises: [{ from: "2026-01-01", amount: 32000 }] }));
    const row = ledger.db.prepare("SELECT * FROM income WHERE id = 5").get() as never;
    const onClose = vi.fn();
    renderPage(<IncomeEditor initial={row} members={MEMBERS} onClose={onClose} />);
    expect(screen.getByRole("heading", { name: "Edit Flat rent" })).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("Kind"), { target: { value: "salary" } });
    fireEvent.change(screen.getByLabelText("How often"), { target: { value: "once" } });
    fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [saved] = stored(ledger.db);
    expect(saved).toMatchObject({ kind: "salary", frequency: "once", end_date: null, amount: 30000 });
    expect(JSON.parse(String(saved.data))).toEqual({ tenant: { name: "K" }, overrides: { "2025-05": 0 }, raises: [] });
  });
});
