import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { MemoryRouter, Route, Routes, useNavigate } from "react-router";
import { screenReads, Screen } from "./routes";

function Counter({ label }: { label: string }) {
  const [n, setN] = useState(0);
  const navigate = useNavigate();
  return (
    <>
      <button onClick={() => setN(n + 1)}>{`${label} ${n}`}</button>
      <button onClick={() => navigate(label === "a" ? "/b/2" : "/b/3")}>next</button>
    </>
  );
}

test("a screen paints its loading state first, and each address starts its screen afresh", async () => {
  const user = userEvent.setup();
  render(
    <MemoryRouter initialEntries={["/a"]}>
      <Routes>
        <Route path="/a" element={<Screen name="a"><Counter label="a" /></Screen>} />
        <Route path="/b/:id" element={<Screen name="b"><Counter label="b" /></Screen>} />
      </Routes>
    </MemoryRouter>,
  );
  expect(screen.getByRole("status")).toBeInTheDocument();
  await user.click(await screen.findByRole("button", { name: "a 0" }));
  await user.click(screen.getByRole("button", { name: "a 1" }));
  expect(screen.getByRole("button", { name: "a 2" })).toBeInTheDocument();

  // Another route with the same outer shape, then another address of the same route.
  await act(() => user.click(screen.getByRole("button", { name: "next" })));
  await user.click(await screen.findByRole("button", { name: "b 0" }));
  expect(screen.getByRole("button", { name: "b 1" })).toBeInTheDocument();
  await act(() => user.click(screen.getByRole("button", { name: "next" })));
  expect(await screen.findByRole("button", { name: "b 0" })).toBeInTheDocument();
});

// Opening a screen reads ahead what it is drawn from: nothing of the ledger for one that shows
// none of the portfolio, the history too for one that draws growth.
test.each([
  ["/", "growth"],
  ["/reports", "growth"],
  ["/cashflow", "growth"],
  ["/investments/INF123", "growth"],
  ["/investments", "ledger"],
  ["/loans/3", "ledger"],
  ["/members", "ledger"],
  ["/settings", "none"],
  ["/import", "none"],
  ["/vault", "none"],
  ["/no/such/page", "growth"],
])("the screen at %s reads ahead: %s", (path, reads) => {
  expect(screenReads(path)).toBe(reads);
});
