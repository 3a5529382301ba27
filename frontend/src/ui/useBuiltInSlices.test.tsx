import { render, screen, waitFor } from "@testing-library/react";
import { Component, type ReactNode } from "react";
import type { Steps } from "@/engines/slices";
import { useBuiltInSlices } from "./useBuiltInSlices";

/** A figure of `n` steps over a source; `log` counts the steps taken and the slices they ran in. */
function counting(log: { steps: number; slices: number }, n: number, fail = false) {
  return function* (): Steps<string> {
    // Set from a step, cleared once the running slice hands the window back.
    let inSlice = false;
    for (let i = 0; i < n; i++) {
      log.steps += 1;
      if (!inSlice) {
        inSlice = true;
        log.slices += 1;
        queueMicrotask(() => (inSlice = false));
      }
      // Each step holds the window longer than a slice may.
      const until = performance.now() + 30;
      while (performance.now() < until) {
        /* busy */
      }
      if (fail && i === n - 1) throw new Error("no figure");
      yield;
    }
    return `figure of ${n}`;
  };
}

function Figure({ source, name, steps }: { source?: object; name: string; steps: () => Steps<string> }) {
  const value = useBuiltInSlices(source, name, steps);
  return <p>{value ?? "building"}</p>;
}

class Boundary extends Component<{ children: ReactNode }, { error: string | null }> {
  state = { error: null as string | null };
  static getDerivedStateFromError(e: unknown) {
    return { error: String(e) };
  }
  render() {
    return this.state.error ? <p>failed: {this.state.error}</p> : this.props.children;
  }
}

const log = () => ({ steps: 0, slices: 0 });

describe("a figure built in slices beside its source", () => {
  it("shows nothing until built, then the figure, its steps spread over several slices", async () => {
    const l = log();
    render(<Figure source={{}} name="a" steps={counting(l, 4)} />);
    expect(screen.getByText("building")).toBeInTheDocument();
    await screen.findByText("figure of 4");
    expect(l.steps).toBe(4);
    expect(l.slices).toBeGreaterThan(1);
  });

  it.each([
    ["the same source and key, drawn again", true, "a", "figure of 4", 4],
    ["another source", false, "a", "building", 8],
    ["another key of the same source", true, "b", "building", 8],
  ])("%s", async (_, sameSource, secondKey, firstShown, stepsTaken) => {
    const source = {};
    const l = log();
    const first = render(<Figure source={source} name="a" steps={counting(l, 4)} />);
    await screen.findByText("figure of 4");
    first.unmount();
    render(<Figure source={sameSource ? source : {}} name={secondKey} steps={counting(l, 4)} />);
    // A figure kept is drawn in the first commit, with no loading state between.
    expect(screen.getByText(firstShown)).toBeInTheDocument();
    await screen.findByText("figure of 4");
    expect(l.steps).toBe(stepsTaken);
  });

  it("builds once for two screens that ask for the same figure while it is built", async () => {
    const source = {};
    const l = log();
    const steps = counting(l, 3);
    render(
      <>
        <Figure source={source} name="a" steps={steps} />
        <Figure source={source} name="a" steps={steps} />
      </>,
    );
    await waitFor(() => expect(screen.getAllByText("figure of 3")).toHaveLength(2));
    expect(l.steps).toBe(3);
  });

  it("builds nothing without a source", async () => {
    const l = log();
    render(<Figure name="a" steps={counting(l, 2)} />);
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.getByText("building")).toBeInTheDocument();
    expect(l.steps).toBe(0);
  });

  it("hands a failed build's error to the screen's boundary", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(
      <Boundary>
        <Figure source={{}} name="a" steps={counting(log(), 2, true)} />
      </Boundary>,
    );
    await screen.findByText("failed: Error: no figure");
  });
});
