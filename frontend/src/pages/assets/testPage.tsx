/** Renders a screen piece with the unlocked application's providers over a test ledger. */
import type { ReactElement } from "react";
import { AppProvider } from "@/state/AppContext";
import { renderPage } from "@/test/render";

export function renderInApp(ui: ReactElement, path = "/") {
  return renderPage(<AppProvider lock={async () => undefined}>{ui}</AppProvider>, { path });
}
