import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HashRouter } from "react-router";
import { App, startPage } from "@/app/App";
import { createQueryClient } from "@/state/queryClient";
import { applyTheme, readTheme } from "@/state/theme";
import { FeedbackProvider } from "@/ui";
import { loadFontsAhead } from "@/ui/fontsAhead";
import "@/ui/styles.css";

applyTheme(readTheme());
const queryClient = createQueryClient();

// The screen the address opens on, as the router will read it.
const openingPath = window.location.hash.replace(/^#/, "").split(/[?#]/, 1)[0] || "/";

// The vault's status decides the first screen. Asked before anything is drawn, it travels while
// the page starts, and the lock screen is the first frame instead of a spinner shown for an instant.
void startPage(queryClient, openingPath).then(({ status, opening }) => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <FeedbackProvider>
          <HashRouter>
            <App firstStatus={status} opening={opening} />
          </HashRouter>
        </FeedbackProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
  // What the screens after an unlock draw with, loaded while the lock screen waits.
  loadFontsAhead();
});
