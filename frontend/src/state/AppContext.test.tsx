import { act, renderHook, waitFor } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { getDateFormat, setDateFormat } from "@/engines/dates";
import { installFakeShell } from "@/test/fakeShell";
import { AppProvider, useApp, useBasis } from "./AppContext";
import { createQueryClient } from "./queryClient";
import { applyTheme, readTheme } from "./theme";

function wrapper({ children }: { children: ReactNode }) {
  return (
    <QueryClientProvider client={createQueryClient()}>
      <AppProvider lock={async () => undefined}>{children}</AppProvider>
    </QueryClientProvider>
  );
}

beforeEach(() => {
  localStorage.clear();
  installFakeShell({ db_query: () => [{ value: "yyyy-mm-dd" }] });
});
afterEach(() => {
  delete window.__BRISVALE_IPC__;
  setDateFormat("dd/mm/yyyy");
  document.documentElement.classList.remove("dark");
});

describe("theme", () => {
  test("ours wins, the former key is a fallback, else system", () => {
    expect(readTheme()).toBe("system");
    localStorage.setItem("tamsel.theme", "dark");
    expect(readTheme()).toBe("dark");
    localStorage.setItem("brisvale.theme", "light");
    expect(readTheme()).toBe("light");
    localStorage.setItem("brisvale.theme", "purple");
    expect(readTheme()).toBe("system");
  });

  test("system follows the platform's dark preference at that moment", () => {
    const dark = vi.fn(() => ({ matches: true }) as MediaQueryList);
    vi.stubGlobal("matchMedia", dark);
    applyTheme("system");
    expect(document.documentElement).toHaveClass("dark");
    expect(dark).toHaveBeenCalledWith("(prefers-color-scheme: dark)");
    applyTheme("light");
    expect(document.documentElement).not.toHaveClass("dark");
    vi.unstubAllGlobals();
  });
});

describe("application context", () => {
  test("the former member key is read; the first change writes ours and leaves it", () => {
    localStorage.setItem("tamsel.member", "7");
    const { result } = renderHook(() => useApp(), { wrapper });
    expect(result.current.memberId).toBe(7);
    act(() => result.current.setMemberId(null));
    expect(localStorage.getItem("brisvale.member")).toBe("");
    expect(localStorage.getItem("tamsel.member")).toBe("7");
    expect(result.current.memberId).toBeNull();
  });

  test.each([["0"], [""], ["abc"]])("a stored %j means the whole family", (stored) => {
    localStorage.setItem("brisvale.member", stored);
    const { result } = renderHook(() => useApp(), { wrapper });
    expect(result.current.memberId).toBeNull();
  });

  test("a theme change is applied and kept", () => {
    const { result } = renderHook(() => useApp(), { wrapper });
    act(() => result.current.setTheme("dark"));
    expect(document.documentElement).toHaveClass("dark");
    expect(localStorage.getItem("brisvale.theme")).toBe("dark");
  });

  test("the saved date format is loaded when the application opens", async () => {
    renderHook(() => useApp(), { wrapper });
    await waitFor(() => expect(getDateFormat()).toBe("yyyy-mm-dd"));
  });

  test("the year basis is calendar only when stored exactly so", () => {
    localStorage.setItem("brisvale.basis", "Calendar");
    const { result } = renderHook(() => useBasis());
    expect(result.current[0]).toBe("fy");
    act(() => result.current[1]("calendar"));
    expect(result.current[0]).toBe("calendar");
    expect(localStorage.getItem("brisvale.basis")).toBe("calendar");
  });
});
