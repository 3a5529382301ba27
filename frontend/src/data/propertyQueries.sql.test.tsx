import { renderHook, waitFor, act } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createQueryClient } from "@/state/queryClient";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { useProperties, useProperty, useRateCards } from "./propertyQueries";

describe.skipIf(!haveSchema)("cached reads of properties and rate cards", () => {
  const ledger = withLedger();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={createQueryClient()}>{children}</QueryClientProvider>;

  test("a property, the property list and a missing property", async () => {
    ledger.db.prepare("INSERT INTO assets(id, type, name, data) VALUES (7, 'real_estate', 'Flat', '{\"ledger\":1}')").run();
    const { result } = renderHook(() => ({ one: useProperty(7), gone: useProperty(8), all: useProperties() }), { wrapper });
    await waitFor(() => expect(result.current.one.isSuccess && result.current.gone.isSuccess && result.current.all.isSuccess).toBe(true));
    expect(result.current.one.data).toMatchObject({ asset: { id: 7 }, data: { ledger: 1 }, parts: { entries: [] }, docs: [] });
    expect(result.current.gone.data).toBeNull();
    expect(result.current.all.data).toEqual([{ id: 7, name: "Flat", member_id: null }]);
  });

  test("saving rate cards refreshes the merged banks", async () => {
    const { result } = renderHook(() => useRateCards(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.banks.map((b) => b.bank)).toEqual(["hdfc", "kotak", "sbi"]);
    await act(() =>
      result.current.save([{ bank: "idfc", bank_name: "IDFC First Bank", scheme: "domestic", effective: "2025-01-01", effective_basis: "user", slabs: [{ from: "1y", to: "2y", rate: 7 }] }]),
    );
    await waitFor(() => expect(result.current.user).toHaveLength(1));
    expect(result.current.banks.map((b) => b.name)).toEqual(["HDFC Bank", "Kotak Mahindra Bank", "State Bank of India", "IDFC First Bank"]);
  });
});
