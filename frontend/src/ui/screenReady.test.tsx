import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { Loading } from "./controls";
import { ScreenWork, ScreenWorkContext, useBesideScreen, useScreenReady } from "./screenReady";

function Marker({ name, work, children }: { name: string; work: ScreenWork; children?: ReactNode }) {
  const ready = useScreenReady(work, name);
  return (
    <main data-testid="main" data-ready={String(ready)}>
      {children}
    </main>
  );
}

function Figure({ load, enabled = true }: { load: () => Promise<number>; enabled?: boolean }) {
  const q = useQuery({ queryKey: ["figure", enabled], queryFn: load, enabled });
  return <p>{q.data ?? "…"}</p>;
}

/** The same figure, drawn beside the screen (as the sidebar's are). */
function FigureBeside({ load }: { load: () => Promise<number> }) {
  useBesideScreen([["figure", true]]);
  return <Figure load={load} />;
}

function show(ui: (work: ScreenWork) => ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const work = new ScreenWork();
  const tree = () => (
    <QueryClientProvider client={client}>
      <ScreenWorkContext.Provider value={work}>{ui(work)}</ScreenWorkContext.Provider>
    </QueryClientProvider>
  );
  const r = render(tree());
  return { ...r, again: () => r.rerender(tree()) };
}

const marker = () => screen.getByTestId("main").dataset.ready;
const expectReady = async (want: "true" | "false") => {
  await vi.waitFor(() => expect(marker()).toBe(want));
};

describe("the screen's readiness marker", () => {
  it("stays false while a figure's query reads its rows, and turns true once they are drawn", async () => {
    let resolve = (_: number) => {};
    const load = () => new Promise<number>((r) => (resolve = r));
    show((work) => (
      <Marker name="/" work={work}>
        <Figure load={load} />
      </Marker>
    ));
    // Frames pass while the query loads: the marker holds.
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(marker()).toBe("false");
    act(() => resolve(42));
    await screen.findByText("42");
    await expectReady("true");
  });

  it("stays false while a loading state is on view", async () => {
    function Page() {
      const [loading, setLoading] = useState(true);
      return loading ? (
        <>
          <Loading />
          <button onClick={() => setLoading(false)}>done</button>
        </>
      ) : (
        <p>drawn</p>
      );
    }
    show((work) => (
      <Marker name="/" work={work}>
        <Page />
      </Marker>
    ));
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(marker()).toBe("false");
    act(() => screen.getByText("done").click());
    await expectReady("true");
  });

  it("is false at once for a new screen, and a query that never runs holds nothing", async () => {
    let name = "/a";
    const r = show((work) => (
      <Marker name={name} work={work}>
        <Figure load={() => Promise.resolve(1)} enabled={false} />
      </Marker>
    ));
    await expectReady("true");
    name = "/b";
    r.again();
    expect(marker()).toBe("false");
    await expectReady("true");
  });

  // The sidebar's figures are drawn beside every screen: their first read holds the marker only
  // when the screen draws from the same rows.
  it.each([
    ["only beside the screen", false, "true"],
    ["beside the screen and on it", true, "false"],
  ])("a query watched %s: the marker while it reads is %s", async (_, onScreen, whileReading) => {
    let resolve = (_: number) => {};
    const load = () => new Promise<number>((r) => (resolve = r));
    show((work) => (
      <>
        <FigureBeside load={load} />
        <Marker name="/" work={work}>
          {onScreen && <Figure load={load} />}
        </Marker>
      </>
    ));
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(marker()).toBe(whileReading);
    act(() => resolve(7));
    await expectReady("true");
  });
});
