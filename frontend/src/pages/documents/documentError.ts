/**
 * A stored document that cannot be opened or copied, in a person's words:
 * a missing encrypted file is named for what it is, with what to do next;
 * what went wrong underneath stays one click away.
 */
import { errorText } from "@/bridge";
import { failureWords } from "@/engines/failureWords";

const MISSING_FILE = /no such file|not found|cannot find|os error 2\b/i;

export function documentFailure(title: string, e: unknown): { text: string; detail?: string } {
  const raw = errorText(e);
  const words = failureWords(raw);
  if (MISSING_FILE.test(raw))
    return { text: `${title}: its encrypted file is missing from this device. Restore it from a backup, or delete this entry.`, detail: words.detail ?? "The file wasn't found." };
  return { text: words.text, detail: words.detail };
}
