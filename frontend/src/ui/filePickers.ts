/** The window's native file dialogs. Both resolve with the chosen path, or null when cancelled. */
import { invoke } from "@/bridge";

export interface FileDialogOptions {
  multiple?: boolean;
  title?: string;
  filters?: Array<{ name: string; extensions: string[] }>;
  defaultPath?: string;
}

export async function openFileDialog(options: FileDialogOptions): Promise<string | null> {
  const chosen = await invoke<string | string[] | null>("plugin:dialog|open", { options: Object.freeze({ ...options }) });
  if (Array.isArray(chosen)) return chosen[0] ?? null;
  return chosen ?? null;
}

export async function saveFileDialog(options: FileDialogOptions): Promise<string | null> {
  return (await invoke<string | null>("plugin:dialog|save", { options: Object.freeze({ ...options }) })) ?? null;
}
