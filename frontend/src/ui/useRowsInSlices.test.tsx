import { act, render, screen } from "@testing-library/react";
import { FIRST_ROWS, useRowsInSlices } from "./useRowsInSlices";

function List({ n, first, name = "row" }: { n: number; first?: number; name?: string }) {
  const shown = useRowsInSlices(n, first);
  return (
    <ul>
      {Array.from({ length: shown }, (_, i) => (
        <li key={i}>
          {name} {i}
        </li>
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
  expect(await screen.findByText(`row ${total - 1}`)).toBeInTheDocument();
  expect(screen.getAllByRole("listitem")).toHaveLength(total);
});

test("a table further down the page can start with no rows and still draws them all", async () => {
  render(<List n={100} first={0} />);
  expect(screen.queryAllByRole("listitem")).toHaveLength(0);
  expect(await screen.findByText("row 99")).toBeInTheDocument();
});

test("several long tables on one page take turns and all draw every row", async () => {
  render(
    <>
      <List n={150} name="a" />
      <List n={140} first={0} name="b" />
      <List n={130} first={0} name="c" />
    </>,
  );
  expect(screen.getAllByRole("listitem")).toHaveLength(FIRST_ROWS);
  for (const last of ["a 149", "b 139", "c 129"]) expect(await screen.findByText(last)).toBeInTheDocument();
  expect(screen.getAllByRole("listitem")).toHaveLength(150 + 140 + 130);
});

test("a list that grows later draws its new rows too", async () => {
  const { rerender } = render(<List n={10} />);
  rerender(<List n={200} />);
  expect(await screen.findByText("row 199")).toBeInTheDocument();
});

test("tables of a screen left before they are drawn leave no slice or timer behind", () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  try {
    const { unmount } = render(
      <>
        <List n={300} name="a" />
        <List n={200} first={0} name="b" />
      </>,
    );
    // Some slices have run, the rest still wait.
    act(() => vi.advanceTimersByTime(610));
    expect(screen.getAllByRole("listitem").length).toBeLessThan(500);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  } finally {
    vi.useRealTimers();
  }
});
