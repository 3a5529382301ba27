import { fireEvent, screen } from "@testing-library/react";
import { Link, Route, Routes } from "react-router";
import { withLedger } from "@/test/fakeShell";
import { renderInApp } from "@/pages/assets/testPage";
import { CategoryPage } from "./CategoryPage";

const ledger = withLedger();

beforeEach(() => {
  localStorage.clear();
  ledger.db.exec("INSERT INTO members(id, name, relation, sort) VALUES (1, 'Ravi', 'self', 1)");
  const add = ledger.db.prepare("INSERT INTO assets(id, member_id, type, name, institution, currency, data, is_closed) VALUES (?, 1, ?, ?, ?, 'INR', ?, 0)");
  add.run(1, "term", "HDFC Click 2 Protect", "HDFC Life", JSON.stringify({ sum_assured: 10000000, premium: 14000, end_date: "2050-01-01" }));
  add.run(2, "loan", "Car loan", "HDFC Bank", JSON.stringify({ kind: "Car loan", principal: 800000, rate: 9.5, start: "2023-01-05", months: 60 }));
});

const heading = (name: string) => screen.findByRole("heading", { level: 1, name });

// The lists sit at the same place in the page, so a move between them must not carry one list's
// elements or open dialogs over to the next.
test("going from one list to another starts the new list afresh", async () => {
  renderInApp(
    <>
      <Link to="/loans">to loans</Link>
      <Routes>
        <Route path="/insurance" element={<CategoryPage category="insurance" />} />
        <Route path="/loans" element={<CategoryPage category="loan" />} />
      </Routes>
    </>,
    "/insurance",
  );
  const before = await heading("Insurance");
  fireEvent.click(screen.getByRole("button", { name: "Add policy" }));
  expect(await screen.findByText("What would you like to add?")).toBeInTheDocument();

  fireEvent.click(screen.getByText("to loans"));
  const after = await heading("Loans");
  expect(after).not.toBe(before);
  expect(screen.queryByText("What would you like to add?")).toBeNull();
  expect(await screen.findByTitle("Car loan")).toBeInTheDocument();
});
