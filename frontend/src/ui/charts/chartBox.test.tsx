import { render, waitFor } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { Bar, BarChart } from "recharts";
import { ChartBox } from "./parts";

const chart = (kind: string, height: number) => (
  <ChartBox kind={kind} height={height}>
    <BarChart data={[{ v: 1 }, { v: 2 }]}>
      <Bar dataKey="v" isAnimationActive={false} />
    </BarChart>
  </ChartBox>
);

// The width a chart's first render draws at, before any box is measured.
const firstWidth = (kind: string, height: number) => /class="recharts-wrapper"[^>]*width:(\d+)px/.exec(renderToString(chart(kind, height)))?.[1] ?? null;

describe("a chart drawn again", () => {
  const width = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientWidth");
  const height = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 480 });
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 200 });
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly report: () => void) {}
        observe() {
          queueMicrotask(() => this.report());
        }
        disconnect() {}
      },
    );
  });
  afterAll(() => {
    if (width) Object.defineProperty(HTMLElement.prototype, "clientWidth", width);
    if (height) Object.defineProperty(HTMLElement.prototype, "clientHeight", height);
    vi.unstubAllGlobals();
  });

  it("starts at the width its kind was last drawn at, and only that kind at that height", async () => {
    expect(firstWidth("probe", 200)).toBeNull();
    const { container, unmount } = render(chart("probe", 200));
    await waitFor(() => expect(container.querySelector("svg.recharts-surface")?.getAttribute("width")).toBe("480"));
    unmount();
    expect(firstWidth("probe", 200)).toBe("480");
    expect(firstWidth("probe", 120)).toBeNull();
    expect(firstWidth("other", 200)).toBeNull();
  });
});
