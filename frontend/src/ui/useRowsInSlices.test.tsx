import { render, screen } from "@testing-library/react";
import { FIRST_ROWS, useRowsInSlices } from "./useRowsInSlices";

function List({ n, first }: { n: number; first?: number }) {
  const shown = useRowsInSlices(n, first);
  return (
    <ul>
      {Array.from({ length: shown }, (_, i) => (
        <li key={i}>row {i}</li>
      ))}
    </ul>
  );
}

test.each([
  [5, 5],
  [FIRST_ROWS, FIRST_ROWS],
  [250, FIRST_ROWS],
])("%i rows draw %i with the first frame, then every row", async (total, first) => {
  render(<List n={total} />);
  expect(screen.getAllByRole("listitem")).toHaveLength(first);
  expect(await screen.findByText(`row ${total - 1}`, {}, { timeout: 5_000 })).toBeInTheDocument();
  expect(screen.getAllByRole("listitem")).toHaveLength(total);
});

test("a table further down the page can start with no rows and still draws them all", async () => {
  render(<List n={100} first={0} />);
  expect(screen.queryAllByRole("listitem")).toHaveLength(0);
  expect(await screen.findByText("row 99", {}, { timeout: 5_000 })).toBeInTheDocument();
});

test("a list that grows later draws its new rows too", async () => {
  const { rerender } = render(<List n={10} />);
  rerender(<List n={200} />);
  expect(await screen.findByText("row 199", {}, { timeout: 5_000 })).toBeInTheDocument();
});
