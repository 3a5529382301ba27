import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type Database from "better-sqlite3";
import { Route, Routes, useLocation } from "react-router";
import { AppProvider } from "@/state/AppContext";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { coverText, splitAmount } from "./NetWorthCard";
import { OverviewPage } from "./OverviewPage";

describe("splitAmount", () => {
  it.each([
    [85_00_000, "₹85.0", "L"],
    [1_20_00_000, "₹1.20", "Cr"],
    [75_000, "₹75,000", ""],
    [99_99_999, "₹1.00", "Cr"],
    [-2_50_000, "−₹2.50", "L"],
  ])("%d → %s %s", (v, figure, unit) => {
    expect(splitAmount(v)).toEqual({ figure, unit });
  });
});

describe("coverText", () => {
  it.each([
    [{ lifePolicies: 2, healthCover: 5_00_000 }, "2 policies · health ₹5.00 L"],
    [{ lifePolicies: 1, healthCover: 0 }, "1 policy"],
    [{ lifePolicies: 0, healthCover: 10_00_000 }, "health ₹10.0 L"],
    [{ lifePolicies: 0, healthCover: 0 }, "None recorded"],
  ])("%j → %s", (t, text) => {
    expect(coverText(t)).toBe(text);
  });
});

function Where() {
  const loc = useLocation();
  return <output data-testid="where">{loc.pathname + loc.search}</output>;
}

describe.skipIf(!haveSchema)("the Overview page", () => {
  let shell: FakeShell;
  let db: Database.Database;
  const show = () =>
    renderPage(
      <AppProvider lock={async () => {}}>
        <Routes>
          <Route path="/" element={<OverviewPage />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </AppProvider>,
    );
  beforeEach(() => {
    localStorage.clear();
    db = openLedger();
    shell = installFakeShell({ ...sqlHandlers(db), drive_status: () => ({ connected: false }) });
  });
  afterEach(() => shell.remove());

  it("an empty ledger offers the two ways to start", async () => {
    db.prepare("INSERT INTO settings(key, value) VALUES ('family_name', 'Rao Family')").run();
    const user = userEvent.setup();
    show();
    expect(await screen.findByText("Your ledger is empty")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "Rao Family" })).toBeInTheDocument();
    expect(screen.getByText(/whole family$/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add an FD or PPF" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Import a CAS statement" }));
    expect(screen.getByTestId("where")).toHaveTextContent("/import");
  });

  it("a member with nothing recorded sees their own empty view and can go back to the family", async () => {
    seedFamily(db);
    db.prepare("INSERT INTO members(id, name, relation, sort) VALUES (3, 'Kavya', 'Daughter', 3)").run();
    localStorage.setItem("brisvale.member", "3");
    const user = userEvent.setup();
    show();
    expect(await screen.findByText("Nothing recorded for Kavya")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "Kavya" })).toBeInTheDocument();
    expect(screen.getByText(/one member's view$/)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Show the whole family" }));
    expect(await screen.findByTestId("net-worth")).toBeInTheDocument();
    expect(localStorage.getItem("brisvale.member")).toBe("");
  });

  it("a filled ledger shows every card", async () => {
    seedFamily(db);
    show();
    const worth = await screen.findByTestId("net-worth");
    expect(within(worth).getByText("Net worth")).toBeInTheDocument();
    expect(within(worth).getByText("Life cover")).toBeInTheDocument();
    expect(within(worth).getByText(/of assets$/)).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Where it sits" })).toBeInTheDocument();
    expect(screen.getByRole("img", { name: /^Allocation, one dot per 1% of assets: / })).toBeInTheDocument();
    const classes = screen.getByTestId("class-cards");
    expect(within(classes).getByText("Mutual funds")).toBeInTheDocument();
    expect(within(classes).getByText("Real estate")).toBeInTheDocument();
    // The lower half follows in a commit of its own once the upper half is painted.
    expect(await screen.findByRole("heading", { name: "Wealth over time" })).toBeInTheDocument();
    for (const title of ["Next 12 months", "Largest holdings", "Ledger completeness", "Coming up", "By member"]) {
      expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
    }
    // These are drawn from the growth tracks, which follow the model.
    await waitFor(() => expect(screen.getByRole("heading", { name: "Growth by year" })).toBeInTheDocument());
    expect(screen.getByRole("heading", { name: "Returns by asset class" })).toBeInTheDocument();
    expect(screen.getByText(/^Top \d+ of \d+ make up \d+% of your assets$/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /^Alpha Flexi Cap Fund · Direct/ })).toBeInTheDocument();
    expect(screen.getByRole("progressbar", { name: "Ledger completeness" })).toBeInTheDocument();
    expect(screen.getByTestId("price-status")).toHaveTextContent("Prices as of");
  });

  it("the By member card picks a member and the page follows", async () => {
    seedFamily(db);
    const user = userEvent.setup();
    show();
    const card = (await screen.findByRole("heading", { name: "By member" })).closest("section")!;
    await user.click(within(card).getByRole("button", { name: /Meera/ }));
    expect(localStorage.getItem("brisvale.member")).toBe("2");
    expect(await screen.findByRole("heading", { level: 1, name: "Meera" })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole("heading", { name: "By member" })).toBeNull());
  });
});
