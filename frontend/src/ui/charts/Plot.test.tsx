import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { Plot } from "./Plot";

const chart = (kind: string, height: number) => (
  <Plot
    kind={kind}
    height={height}
    margin={{ top: 8, right: 8 }}
    count={3}
    banded
    yTicks={[0, 10]}
    yLabel={String}
    xLabel={(i) => `x${i}`}
    tooltip={(i) => <span>bar {i}</span>}
  >
    {(g) => <circle data-testid="mark" cx={g.x(0)} cy={g.y(5)} r={2} />}
  </Plot>
);

// The width a chart's first render draws at, before any box is measured.
const firstWidth = (kind: string, height: number) => /<svg width="(\d+)"/.exec(renderToString(chart(kind, height)))?.[1] ?? null;

describe("a chart drawn again", () => {
  const width = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientWidth");
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 480 });
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        disconnect() {}
      },
    );
  });
  afterAll(() => {
    if (width) Object.defineProperty(HTMLElement.prototype, "clientWidth", width);
    vi.unstubAllGlobals();
  });

  it("starts at the width its kind was last drawn at, and only that kind at that height", async () => {
    expect(firstWidth("probe", 200)).toBeNull();
    const { container, unmount } = render(chart("probe", 200));
    await waitFor(() => expect(container.querySelector("svg")?.getAttribute("width")).toBe("480"));
    unmount();
    expect(firstWidth("probe", 200)).toBe("480");
    expect(firstWidth("probe", 120)).toBeNull();
    expect(firstWidth("other", 200)).toBeNull();
  });

  it("tells about the bar under the pointer and nothing once it leaves", async () => {
    const { container } = render(chart("hover", 200));
    const box = container.firstElementChild as HTMLElement;
    box.getBoundingClientRect = () => ({ left: 0, top: 0, right: 480, bottom: 200, width: 480, height: 200, x: 0, y: 0, toJSON: () => ({}) });
    await waitFor(() => expect(screen.getByTestId("mark")).toBeInTheDocument());
    // The plot runs from 66 (after the money axis) to 472: three bands of about 135 px.
    fireEvent.mouseMove(box, { clientX: 66 + 135 * 2.5, clientY: 50 });
    expect(screen.getByText("bar 2")).toBeInTheDocument();
    fireEvent.mouseMove(box, { clientX: 70, clientY: 50 });
    expect(screen.getByText("bar 0")).toBeInTheDocument();
    fireEvent.mouseLeave(box);
    expect(screen.queryByText(/^bar /)).toBeNull();
  });

  it("is read from the keyboard: the latest bar first, then the arrows", async () => {
    const { container } = render(chart("keys", 200));
    const box = container.firstElementChild as HTMLElement;
    await waitFor(() => expect(screen.getByTestId("mark")).toBeInTheDocument());
    fireEvent.focus(box);
    expect(screen.getByText("bar 2")).toBeInTheDocument();
    fireEvent.keyDown(box, { key: "ArrowRight" });
    expect(screen.getByText("bar 2")).toBeInTheDocument();
    fireEvent.keyDown(box, { key: "ArrowLeft" });
    fireEvent.keyDown(box, { key: "ArrowLeft" });
    fireEvent.keyDown(box, { key: "ArrowLeft" });
    expect(screen.getByText("bar 0")).toBeInTheDocument();
    fireEvent.blur(box);
    expect(screen.queryByText(/^bar /)).toBeNull();
  });
});
