import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter } from "react-router";
import { createQueryClient } from "@/state/queryClient";
import { FeedbackProvider } from "@/ui";

/** Renders with the page's providers, as the module start does (memory router in place of the hash). */
export function renderPage(ui: ReactElement, { path = "/" }: { path?: string } = {}) {
  const client = createQueryClient();
  const result = render(
    <QueryClientProvider client={client}>
      <FeedbackProvider>
        <MemoryRouter initialEntries={[path]}>{ui}</MemoryRouter>
      </FeedbackProvider>
    </QueryClientProvider>,
  );
  return { ...result, client };
}
