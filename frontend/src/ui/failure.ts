/**
 * What a screen shows for anything a call threw: the failure in a person's
 * words, and the detail behind it for a "Details" line.
 */
import { errorText } from "@/bridge";
import { failureWords, searchFailureWords, type FailureWords } from "@/engines/failureWords";

export function failureOf(failure: unknown, context?: { service?: string }): FailureWords {
  return failureWords(errorText(failure), context);
}

/** The sentence alone, for an error line. */
export function failureText(failure: unknown, context?: { service?: string }): string {
  return failureOf(failure, context).text;
}

/** The arguments of an error toast: the sentence, its tone and the detail behind "Details". */
export function failureToast(failure: unknown): [string, "err", string | undefined] {
  const f = failureOf(failure);
  return [f.text, "err", f.detail];
}

/** Why a search did not run, in one sentence; `service` is what it searches. */
export function searchFailureText(failure: unknown, service: string): string {
  return searchFailureWords(errorText(failure), service);
}
