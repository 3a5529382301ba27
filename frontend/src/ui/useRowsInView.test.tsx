import { act, fireEvent, render, screen } from "@testing-library/react";
import { OVERSCAN, SpacerRow, useRowsInView } from "./useRowsInView";

const ROW = 50;
const VIEW = 900;
// Where the table's body stands against the top of the page area; a scroll moves it up.
const layout = { bodyTop: 300, laidOut: true, pageHeight: 300 * ROW };

function Table({ n }: { n: number }) {
  const shown = useRowsInView(n);
  return (
    <div data-testid="scroller" style={{ overflowY: "auto" }}>
      {/* Scrolls sideways only: the rows in view are those of the box above. */}
      <div style={{ overflowX: "auto", overflowY: "auto" }}>
        <table>
          <tbody ref={shown.body} data-testid="body">
            <SpacerRow height={shown.above} columns={1} />
            {Array.from({ length: shown.to - shown.from }, (_, i) => (
              <tr key={shown.from + i}>
                <td>row {shown.from + i}</td>
              </tr>
            ))}
            <SpacerRow height={shown.below} columns={1} />
          </tbody>
        </table>
      </div>
    </div>
  );
}

const box = (top: number, height: number) => ({ top, bottom: top + height, height, left: 0, right: 0, width: 0, x: 0, y: top, toJSON: () => ({}) }) as DOMRect;

beforeEach(() => {
  layout.bodyTop = 300;
  layout.laidOut = true;
  layout.pageHeight = 300 * ROW;
  vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === "scroller" ? layout.pageHeight : 0;
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === "scroller" ? VIEW : 0;
  });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (!layout.laidOut) return box(0, 0);
    if (this.dataset.testid === "scroller") return box(0, VIEW);
    if (this.dataset.testid === "body") {
      const rows = [...this.querySelectorAll("tr")].reduce((h, tr) => h + (tr.dataset.spacer !== undefined ? parseFloat(tr.style.height) : ROW), 0);
      return box(layout.bodyTop, rows);
    }
    if (this.tagName === "TR") return box(0, ROW);
    return box(0, 0);
  });
});
afterEach(() => vi.restoreAllMocks());

const drawn = () =>
  screen
    .queryAllByText(/^row \d+$/)
    .map((c) => Number(c.textContent?.replace("row ", "")));
const spacers = () => [...document.querySelectorAll<HTMLElement>("tr[data-spacer]")].map((tr) => parseFloat(tr.style.height));

test("a long table draws the rows in view and a margin, and keeps the others' height", () => {
  render(<Table n={300} />);
  const rows = drawn();
  expect(rows[0]).toBe(0);
  // 600 px of the body in view, 12 rows of them, and the margin below.
  expect(rows.length).toBeGreaterThanOrEqual((VIEW - 300) / ROW + OVERSCAN);
  expect(rows.length).toBeLessThan(60);
  expect(spacers()).toEqual([(300 - rows.length) * ROW]);
});

test("a scroll moves the rows drawn, and the table stays as tall", () => {
  render(<Table n={300} />);
  layout.bodyTop = -5000;
  act(() => {
    fireEvent.scroll(screen.getByTestId("scroller"));
  });
  const rows = drawn();
  // Rows 100 to 118 fill the page area.
  expect(rows[0]).toBeLessThanOrEqual(100 - OVERSCAN);
  expect(rows[0]).toBeGreaterThan(60);
  expect(rows.at(-1)).toBeGreaterThanOrEqual(118 + OVERSCAN - 1);
  expect(rows).toEqual(Array.from({ length: rows.length }, (_, i) => rows[0] + i));
  const [above, below] = spacers();
  expect(above).toBe(rows[0] * ROW);
  expect(above + rows.length * ROW + below).toBe(300 * ROW);
});

test("fewer rows after a filter: the range shrinks to them", () => {
  const { rerender } = render(<Table n={300} />);
  layout.bodyTop = -5000;
  act(() => {
    fireEvent.scroll(screen.getByTestId("scroller"));
  });
  rerender(<Table n={20} />);
  layout.bodyTop = 300;
  act(() => {
    fireEvent.scroll(screen.getByTestId("scroller"));
  });
  expect(drawn()).toEqual(Array.from({ length: 20 }, (_, i) => i));
  expect(spacers()).toEqual([]);
});

test("with nothing laid out (a hidden window) every row is drawn", () => {
  layout.laidOut = false;
  render(<Table n={300} />);
  expect(drawn()).toHaveLength(300);
  expect(spacers()).toEqual([]);
});

test("a table that fitted its page when drawn follows the page's scroll once its rows grow", () => {
  layout.pageHeight = VIEW;
  const { rerender } = render(<Table n={5} />);
  layout.pageHeight = 300 * ROW;
  rerender(<Table n={300} />);
  layout.bodyTop = -5000;
  act(() => {
    fireEvent.scroll(screen.getByTestId("scroller"));
  });
  expect(drawn()[0]).toBeGreaterThan(60);
});
