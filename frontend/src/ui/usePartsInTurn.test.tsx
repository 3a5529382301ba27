import { act, render, waitFor } from "@testing-library/react";
import { useLayoutEffect } from "react";
import { ScreenWork, ScreenWorkContext } from "./screenReady";
import { usePartsInTurn } from "./usePartsInTurn";

/** Three parts with the figures given; each commit notes the parts on the page and whether the screen was busy. */
function Screen({ drawable, figures, commits, work }: { drawable: boolean[]; figures: string; commits: string[]; work: ScreenWork }) {
  const allowed = usePartsInTurn(drawable, figures);
  const parts = drawable.map((has, i) => has && i < allowed);
  // After the hook's own layout effect, so the note sees the busy count of this commit.
  useLayoutEffect(() => {
    commits.push(`${parts.map((p) => (p ? "x" : ".")).join("")}${work.idle ? "" : " busy"}`);
  });
  return (
    <>
      {parts.map((p, i) => p && <section key={i} data-testid={`part${i}`} />)}
    </>
  );
}

function show(drawable: boolean[]) {
  const work = new ScreenWork();
  const commits: string[] = [];
  const tree = (d: boolean[], figures: string) => (
    <ScreenWorkContext.Provider value={work}>
      <Screen drawable={d} figures={figures} commits={commits} work={work} />
    </ScreenWorkContext.Provider>
  );
  const r = render(tree(drawable, "2025"));
  return { commits, work, again: (d: boolean[], figures = "2025") => r.rerender(tree(d, figures)) };
}

const settled = (work: ScreenWork) => waitFor(() => expect(work.idle).toBe(true));

describe("a screen's parts laid out in turn", () => {
  it("draws every part in its first commit when the figures are there as it mounts, never busy", async () => {
    const { commits, work } = show([true, true, true]);
    await act(() => new Promise((r) => setTimeout(r, 120)));
    expect(commits).toEqual(["xxx"]);
    expect(work.idle).toBe(true);
  });

  it("draws figures built after it mounted one part a commit, top first, busy until the last is drawn", async () => {
    const { commits, work, again } = show([false, false, false]);
    again([true, true, true]);
    await settled(work);
    expect(commits.filter((c, i) => c !== commits[i - 1])).toEqual(["...", "x.. busy", "xx. busy", "xxx"]);
  });

  it("keeps a part whose figures are still being built, and those below it, off the page until they are in", async () => {
    const { commits, work, again } = show([false, false, false]);
    again([true, false, false]);
    await act(() => new Promise((r) => setTimeout(r, 200)));
    // Its turn has come once the part above was painted: what it waits for is its own figures.
    expect(commits.at(-1)).toBe("x..");
    again([true, true, true]);
    await settled(work);
    expect(commits.filter((c, i) => c !== commits[i - 1])).toEqual(["...", "x.. busy", "x..", "xx. busy", "xxx"]);
  });

  it("turns to other figures as it mounted: in turn when they are built afresh, at once when they are in memory", async () => {
    const { commits, work, again } = show([true, true, true]);
    again([false, false, false], "2024");
    again([true, true, true], "2024");
    await settled(work);
    expect(commits.filter((c, i) => c !== commits[i - 1])).toEqual(["xxx", "...", "x.. busy", "xx. busy", "xxx"]);
    commits.length = 0;
    again([true, true, true], "2025");
    await act(() => new Promise((r) => setTimeout(r, 120)));
    expect(commits).toEqual(["xxx"]);
  });
});
