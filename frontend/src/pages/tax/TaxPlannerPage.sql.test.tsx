import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { AppProvider } from "@/state/AppContext";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { TaxPlannerPage } from "./TaxPlannerPage";

const entries = (db: ReturnType<typeof withLedger>["db"]) => {
  const row = db.prepare("SELECT value FROM settings WHERE key = 'tax_entries'").get() as { value: string } | undefined;
  return row ? JSON.parse(row.value) : null;
};

describe.skipIf(!haveSchema)("the tax planner", () => {
  const ledger = withLedger();
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-12-16T10:00:00"));
    localStorage.clear();
    const db = ledger.db;
    db.prepare("INSERT INTO members(id, name) VALUES (3, 'Asha'), (4, 'Ravi')").run();
    db.prepare("INSERT INTO assets(id, member_id, type, name, data) VALUES (11, 3, 'ppf', 'PPF · SBI', '{}'), (12, 3, 'ssy', 'SSY · Post office', '{}')").run();
    // Another member's entry, and one of another year, must survive every edit.
    db.prepare("INSERT INTO settings(key, value) VALUES ('tax_entries', ?)").run(JSON.stringify({ "4:2025": { "c80:other": 5000 }, "3:2024": { "c80:11": 90000 } }));
  });
  afterEach(() => vi.useRealTimers());

  const renderPlanner = () =>
    renderPage(
      <AppProvider lock={async () => undefined}>
        <TaxPlannerPage />
      </AppProvider>,
      { path: "/tax" },
    );

  test("three boxes typed quickly in a row are all kept, beside other members' and years' entries", async () => {
    renderPlanner();
    const ppf = await screen.findByLabelText("Amount for PPF · SBI");
    const ssy = screen.getByLabelText("Amount for SSY · Post office");
    const other = screen.getByLabelText("Amount for Other (tuition fees, ULIP, …)");
    expect(screen.getByText("2 items need an amount from your statements.")).toBeInTheDocument();
    await act(async () => {
      for (const [box, text] of [
        [ppf, "1.5L"],
        [ssy, "50,000"],
        [other, "12k"],
      ] as const) {
        fireEvent.change(box, { target: { value: text } });
        fireEvent.blur(box);
      }
    });
    await waitFor(() =>
      expect(entries(ledger.db)).toEqual({
        "4:2025": { "c80:other": 5000 },
        "3:2024": { "c80:11": 90000 },
        "3:2025": { "c80:11": 150000, "c80:12": 50000, "c80:other": 12000 },
      }),
    );
    // Emptying a box removes just that entry.
    fireEvent.change(ssy, { target: { value: "" } });
    fireEvent.blur(ssy);
    await waitFor(() => expect(entries(ledger.db)["3:2025"]).toEqual({ "c80:11": 150000, "c80:other": 12000 }));
  });

  test("the year switch renames the sections and shows each year's own amounts", async () => {
    renderPlanner();
    await screen.findByLabelText("Amount for PPF · SBI");
    const year = screen.getByLabelText("Financial year") as HTMLSelectElement;
    expect([...year.options].map((o) => o.text)).toEqual(["FY 2026-27", "FY 2025-26", "FY 2024-25", "FY 2023-24"]);
    expect(year.value).toBe("2025");
    expect(screen.getByText("Section 80C")).toBeInTheDocument();
    expect(screen.queryByText(/sections are renumbered/)).toBeNull();

    fireEvent.change(year, { target: { value: "2026" } });
    expect(await screen.findByText("Section 123 (old 80C)")).toBeInTheDocument();
    expect(screen.getByText("Section 126 (old 80D)")).toBeInTheDocument();
    expect(screen.getByText(/From April 2026 the sections are renumbered/)).toBeInTheDocument();
    expect(screen.getAllByText("limit ₹1,50,000").length).toBeGreaterThan(0);

    fireEvent.change(year, { target: { value: "2024" } });
    expect(await screen.findByText("Section 80C")).toBeInTheDocument();
    expect((screen.getByLabelText("Amount for PPF · SBI") as HTMLInputElement).value).toBe("90000");
    fireEvent.change(year, { target: { value: "2025" } });
    await waitFor(() => expect((screen.getByLabelText("Amount for PPF · SBI") as HTMLInputElement).value).toBe(""));

    fireEvent.change(screen.getByLabelText("Member"), { target: { value: "4" } });
    const card = (await screen.findByText("Other (tuition fees, ULIP, …)")).closest("tr")!;
    expect((within(card).getByRole("textbox") as HTMLInputElement).value).toBe("5000");
  });
});
