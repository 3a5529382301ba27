import { useSyncExternalStore } from "react";
import { getDateFormat, subscribeDateFormat, type DateFormat } from "@/engines/dates";

/** The user's date format; re-renders when it changes. */
export function useDateFormat(): DateFormat {
  return useSyncExternalStore(subscribeDateFormat, getDateFormat, getDateFormat);
}
