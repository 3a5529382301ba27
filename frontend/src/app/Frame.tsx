/** The unlocked application's frame: the sidebar and the page area that scrolls by itself. */
import type { ReactNode } from "react";
import { Sidebar } from "./Sidebar";

export function Frame({ children }: { children?: ReactNode }) {
  return (
    // Both boxes are positioned so that visually hidden labels deep in a long page are placed
    // inside the page area: placed against the window, they made the window itself scrollable,
    // and focusing a field scrolled the whole frame up and left the window's foot blank.
    <div className="relative flex h-screen overflow-clip bg-bg print:block print:h-auto print:overflow-visible">
      <Sidebar />
      <main className="relative min-w-0 flex-1 overflow-y-auto print:overflow-visible" id="main">
        <div className="print-area mx-auto max-w-[1440px] px-7 py-6">{children}</div>
      </main>
    </div>
  );
}
