/** Every stored setting, read once and shared by the screens and dialogs that need them. */
import { useQuery } from "@tanstack/react-query";
import { getAllSettings } from "@/bridge";

export function useSettingsQuery() {
  return useQuery({ queryKey: ["settings"], queryFn: getAllSettings });
}
