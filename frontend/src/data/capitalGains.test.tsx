import { QueryClientProvider } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { installFakeShell, type FakeShell } from "@/test/fakeShell";
import { createQueryClient } from "@/state/queryClient";
import { CAPITAL_GAINS_KEY, CAPITAL_GAINS_KEPT_MS, useCapitalGains } from "./capitalGains";

describe("the family's gains once no screen shows them", () => {
  let shell: FakeShell;
  beforeEach(() => {
    // Every read refused: what is kept is the entry, whatever it holds.
    shell = installFakeShell();
  });
  afterEach(() => {
    vi.useRealTimers();
    shell.remove();
  });

  it("stay for a revisit soon after, and go a while later", async () => {
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const shown = renderHook(() => useCapitalGains(), { wrapper });
    await waitFor(() => expect(shown.result.current.isFetching).toBe(false));
    vi.useFakeTimers();
    shown.unmount();
    const kept = () => client.getQueryCache().find({ queryKey: [...CAPITAL_GAINS_KEY] }) !== undefined;
    vi.advanceTimersByTime(CAPITAL_GAINS_KEPT_MS - 1_000);
    expect(kept()).toBe(true);
    vi.advanceTimersByTime(2_000);
    expect(kept()).toBe(false);
  });
});
