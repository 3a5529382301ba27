/**
 * The one door to the native side. The window injects
 * `window.__BRISVALE_IPC__` before the page loads; nothing but this module
 * (and the file pickers, through `invoke`) may call it.
 */

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

interface BrisvaleIpc {
  invoke(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __BRISVALE_IPC__?: BrisvaleIpc;
  }
}

function ipc(): BrisvaleIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__BRISVALE_IPC__;
}

/** True when the page runs inside the desktop window. */
export function inShell(): boolean {
  return ipc() !== undefined;
}

/**
 * Calls a native command. Resolves with its JSON result; rejects with its
 * error text unchanged (the program's own sentences reach the user word
 * for word).
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}, options?: unknown): Promise<T> {
  const bridge = ipc();
  if (!bridge) return Promise.reject("Brisvale runs as a desktop app");
  return bridge.invoke(cmd, args, options) as Promise<T>;
}

/** One line for the user from anything a call threw. */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  try {
    return JSON.stringify(failure) ?? String(failure);
  } catch {
    return String(failure);
  }
}
