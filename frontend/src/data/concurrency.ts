/**
 * Two small shapes of concurrency the market work needs: a single-flight
 * operation (a call while one runs joins it) and a bounded parallel map
 * (never more than a few market requests in flight from one run).
 */

/** Wraps an operation so overlapping calls share one run and its result. */
export function singleFlight<A extends unknown[], T>(run: (...args: A) => Promise<T>): (...args: A) => Promise<T> {
  let pending: Promise<T> | null = null;
  return (...args: A) => {
    if (!pending) {
      pending = (async () => {
        try {
          return await run(...args);
        } finally {
          pending = null;
        }
      })();
    }
    return pending;
  };
}

/** Maps with at most `limit` calls in flight; results keep the input order. */
export async function mapLimit<T, R>(items: ReadonlyArray<T>, limit: number, fn: (item: T, index: number) => Promise<R>): Promise<R[]> {
  const out = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      out[i] = await fn(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(Math.max(1, limit), items.length) }, worker));
  return out;
}
