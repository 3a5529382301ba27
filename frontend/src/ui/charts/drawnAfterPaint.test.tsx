import { act, render, screen } from "@testing-library/react";
import { nextTask } from "@/engines/slices";
import { DrawnAfterPaint } from "./parts";

describe("charts drawn after the screen is painted", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // Each frame: the frame's callbacks, then the task that follows it.
  const frame = () =>
    act(async () => {
      vi.advanceTimersByTime(20);
      await nextTask();
    });

  test("hold their place with a loading state, then come one per frame in order; a chart left before its turn is skipped", async () => {
    const { rerender } = render(
      <>
        <DrawnAfterPaint height={120}>
          <p>first</p>
        </DrawnAfterPaint>
        <DrawnAfterPaint height={120}>
          <p>second</p>
        </DrawnAfterPaint>
        <DrawnAfterPaint height={120}>
          <p>third</p>
        </DrawnAfterPaint>
      </>,
    );
    expect(screen.getAllByRole("status")).toHaveLength(3);
    expect(screen.queryByText("first")).toBeNull();
    await frame();
    expect(screen.getByText("first")).toBeInTheDocument();
    expect(screen.queryByText("second")).toBeNull();
    expect(screen.getAllByRole("status")).toHaveLength(2);
    // The second chart is left (its screen goes) before its turn.
    rerender(
      <>
        <DrawnAfterPaint height={120}>
          <p>first</p>
        </DrawnAfterPaint>
        {null}
        <DrawnAfterPaint height={120}>
          <p>third</p>
        </DrawnAfterPaint>
      </>,
    );
    await frame();
    expect(screen.getByText("third")).toBeInTheDocument();
    expect(screen.queryByText("second")).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
