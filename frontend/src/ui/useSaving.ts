import { useCallback, useState } from "react";
import { failureText } from "./failure";

/**
 * The state of a form's save: busy while it runs, and the bridge's sentence when it fails. The
 * form shows the error under its fields and stays open; validation texts go through `setError`.
 */
export function useSaving() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = useCallback(async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setBusy(false);
    }
  }, []);
  return { busy, error, setError, run };
}
