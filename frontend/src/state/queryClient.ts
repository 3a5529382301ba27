import { QueryClient } from "@tanstack/react-query";

/** The page's one data cache: no refetch on focus, no retries, fresh for 30 s. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { refetchOnWindowFocus: false, retry: false, staleTime: 30_000 },
    },
  });
}
