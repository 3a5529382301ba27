/** The unlocked application's frame: the sidebar and the page area that scrolls by itself. */
import { useEffect, useState, type ReactNode } from "react";
import { useLocation } from "react-router";
import { ScreenWork, ScreenWorkContext, useScreenReady } from "@/ui/screenReady";
import { Sidebar } from "./Sidebar";

/** `onReady`: told each time a screen is drawn ready. */
export function Frame({ children, onReady }: { children?: ReactNode; onReady?: () => void }) {
  const { pathname } = useLocation();
  const [work] = useState(() => new ScreenWork());
  const ready = useScreenReady(work, pathname);
  useEffect(() => {
    if (ready) onReady?.();
  }, [ready, onReady]);
  return (
    <ScreenWorkContext.Provider value={work}>
      {/* Both boxes are positioned so that visually hidden labels deep in a long page are placed
          inside the page area: placed against the window, they made the window itself scrollable,
          and focusing a field scrolled the whole frame up and left the window's foot blank. */}
      <div className="relative flex h-screen overflow-clip bg-bg print:block print:h-auto print:overflow-visible">
        <Sidebar screenShown={ready} />
        <main className="relative min-w-0 flex-1 overflow-y-auto print:overflow-visible" id="main" data-ready={ready ? "true" : "false"}>
          <div className="print-area mx-auto max-w-[1440px] px-7 py-6">{children}</div>
        </main>
      </div>
    </ScreenWorkContext.Provider>
  );
}
