/**
 * A stored document that cannot be opened or copied, in a person's words:
 * a missing encrypted file is named for what it is, with what to do next;
 * the system's own text stays one click away.
 */
import { errorText } from "@/bridge";

const MISSING_FILE = /no such file|not found|cannot find|os error 2\b/i;

export function documentFailure(title: string, e: unknown): { text: string; detail?: string } {
  const detail = errorText(e);
  if (MISSING_FILE.test(detail))
    return { text: `${title}: its encrypted file is missing from this device. Restore it from a backup, or delete this entry.`, detail };
  return { text: detail };
}
