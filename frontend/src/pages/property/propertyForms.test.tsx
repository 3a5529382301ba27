import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test, vi } from "vitest";
import { parseEntry, propertyModel, type PropertyEntryRow } from "@/engines/property";
import { propertyGain } from "@/engines/propertyReturns";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { MonthCorrection } from "./CostDialogs";
import { GainLines, SaleForm } from "./SalePanels";
import { TenantForm } from "./TenantForm";
import { ValuationForm } from "./ValuationList";

describe.runIf(haveSchema)("property forms", () => {
  const ledger = withLedger();

  const addProperty = () =>
    Number(
      ledger.db
        .prepare("INSERT INTO assets(member_id, type, name, data) VALUES (NULL, 'real_estate', 'Pune flat', '{\"use\":\"let_out\"}')")
        .run().lastInsertRowid,
    );

  test("a valuation reads lakhs, refuses an empty value and saves the whole property's worth", async () => {
    const user = userEvent.setup();
    const id = addProperty();
    const onSaved = vi.fn();
    renderPage(<ValuationForm assetId={id} valuation={null} onClose={() => undefined} onSaved={onSaved} />);
    await user.click(screen.getByRole("button", { name: "Save value" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Enter what the whole property is worth");
    await user.type(screen.getByLabelText("Value (₹)"), "85 L");
    expect(screen.getByText("= ₹85,00,000 for the whole property")).toBeInTheDocument();
    await user.selectOptions(screen.getByLabelText("Source"), "Broker quote");
    await user.click(screen.getByRole("button", { name: "Save value" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Value updated"));
    expect(ledger.db.prepare("SELECT value, source FROM property_values WHERE asset_id = ?").all(id)).toEqual([
      { value: 8_500_000, source: "Broker quote" },
    ]);
  });

  test("a sale needs its price; blank costs are none", async () => {
    const user = userEvent.setup();
    const id = addProperty();
    const onSaved = vi.fn();
    renderPage(<SaleForm assetId={id} wholeValue={0} onClose={() => undefined} onSaved={onSaved} />);
    await user.click(screen.getByRole("button", { name: "Record sale" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Enter the sale price");
    await user.type(screen.getByLabelText("Sale price (₹)"), "1.2 cr");
    await user.click(screen.getByRole("button", { name: "Record sale" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Sale recorded"));
    expect(ledger.db.prepare("SELECT kind, amount FROM property_entries WHERE asset_id = ?").all(id)).toEqual([
      { kind: "sale", amount: 12_000_000 },
    ]);
  });

  test("the gain lines of a long holding bought before 23 Jul 2024 name the lower tax", () => {
    const model = propertyModel({}, {
      entries: [
        { id: 1, asset_id: 1, date: "2015-04-10", kind: "purchase", amount: 4_000_000, frequency: null, end_date: null, note: null, data: { changes: [], overrides: {} } },
      ],
    });
    const gain = propertyGain(model, 0.3, { date: "2026-12-16", price: 9_000_000 })!;
    renderPage(<GainLines gain={gain} />);
    expect(screen.getByText("Long-term gain")).toBeInTheDocument();
    expect(screen.getByText("Tax at 12.5%, no indexation")).toBeInTheDocument();
    expect(screen.getByText(/^Bought before 23 Jul 2024, so the lower of the two applies/)).toBeInTheDocument();
  });

  test("a new tenant with a 5% raise every 11 months is saved with the agreement's raises", async () => {
    const user = userEvent.setup();
    const id = addProperty();
    const onSaved = vi.fn();
    renderPage(<TenantForm rowId={null} assetId={id} assetName="Pune flat" memberId={null} onClose={() => undefined} onSaved={onSaved} />);
    const dialog = await screen.findByRole("dialog", { name: "Add tenant" });
    expect(dialog).toBeInTheDocument();
    expect(screen.getByText("Saving fills in a 5% raise every 11 months up to today. Change any of them afterwards.")).toBeInTheDocument();
    await user.type(screen.getByLabelText(/^Tenant/), "Asha Rao");
    const moveIn = screen.getByLabelText("Moved in on");
    await user.clear(moveIn);
    await user.type(moveIn, "10/01/2023");
    await user.tab();
    await user.type(screen.getByLabelText("Starting rent (₹)"), "25000");
    await user.click(screen.getByRole("button", { name: "Add tenant" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Tenant added"));
    const row = ledger.db.prepare("SELECT name, amount, start, data FROM income WHERE kind = 'rent'").get() as {
      name: string;
      amount: number;
      start: string;
      data: string;
    };
    expect([row.name, row.amount, row.start]).toEqual(["Rent · Pune flat · Asha Rao", 25000, "2023-01-10"]);
    const data = JSON.parse(row.data);
    expect(data.property_id).toBe(id);
    expect(data.raises.slice(0, 2)).toEqual([
      { from: "2023-12-10", amount: 26300 },
      { from: "2024-11-10", amount: 27600 },
    ]);
  });

  test("a month of maintenance is skipped, then set back to the regular amount", async () => {
    const user = userEvent.setup();
    const id = addProperty();
    const entryId = Number(
      ledger.db
        .prepare("INSERT INTO property_entries(asset_id, date, kind, amount, frequency, data) VALUES (?, '2025-01-05', 'maintenance', 3000, 'monthly', '{}')")
        .run(id).lastInsertRowid,
    );
    const load = () => parseEntry(ledger.db.prepare("SELECT * FROM property_entries WHERE id = ?").get(entryId) as PropertyEntryRow);
    const onSaved = vi.fn();
    const { unmount } = renderPage(<MonthCorrection entry={load()} date="2025-03-05" onClose={() => undefined} onSaved={onSaved} />);
    expect(screen.getByText("Regular amount: ₹3,000")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Skip this month" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Month skipped"));
    expect(load().data.overrides).toEqual({ "2025-03": 0 });
    unmount();

    renderPage(<MonthCorrection entry={load()} date="2025-03-05" onClose={() => undefined} onSaved={onSaved} />);
    expect(screen.queryByRole("button", { name: "Skip this month" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Use regular ₹3,000" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith("Back to the regular amount"));
    expect(load().data.overrides).toEqual({});
  });
});
