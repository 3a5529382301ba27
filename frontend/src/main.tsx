import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HashRouter } from "react-router";
import { App } from "@/app/App";
import { createQueryClient } from "@/state/queryClient";
import { applyTheme, readTheme } from "@/state/theme";
import { FeedbackProvider } from "@/ui";
import "@/ui/styles.css";

applyTheme(readTheme());
const queryClient = createQueryClient();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <FeedbackProvider>
        <HashRouter>
          <App />
        </HashRouter>
      </FeedbackProvider>
    </QueryClientProvider>
  </StrictMode>,
);
