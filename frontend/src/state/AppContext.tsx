/**
 * What surrounds the unlocked application: the member whose view is shown,
 * the colour theme, the lock action, and the queries most pages start from.
 */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import { api, getSetting } from "@/bridge";
import { listMembers } from "@/data/records";
import { setDateFormat } from "@/engines/dates";
import { applyTheme, readStored, readTheme, saveTheme, writeStored, type Theme } from "./theme";

const MEMBER_KEY = "brisvale.member";
const BASIS_KEY = "brisvale.basis";

interface AppContextValue {
  /** The selected member, or null for the whole family. */
  memberId: number | null;
  setMemberId: (id: number | null) => void;
  theme: Theme;
  setTheme: (theme: Theme) => void;
  /** Locks the vault, empties the cache and shows the lock screen. */
  lock: () => Promise<void>;
}

const AppContext = createContext<AppContextValue | null>(null);

/** The member whose view was last shown (null: the family's), as the application opens with it. */
export function readMember(): number | null {
  const n = Number(readStored(MEMBER_KEY, "tamsel.member") ?? "");
  return Number.isFinite(n) && n !== 0 ? n : null;
}

export function AppProvider({ lock, children }: { lock: () => Promise<void>; children: ReactNode }) {
  const [memberId, setMember] = useState<number | null>(readMember);
  const [theme, setThemeState] = useState<Theme>(readTheme);

  // Before the application's first frame is painted: it is never shown in the other theme first.
  useLayoutEffect(() => applyTheme(theme), [theme]);

  useEffect(() => {
    getSetting("date_format").then(setDateFormat, () => {
      /* the default format stays */
    });
  }, []);

  const setMemberId = useCallback((id: number | null) => {
    setMember(id);
    writeStored(MEMBER_KEY, id === null ? "" : String(id));
  }, []);

  const setTheme = useCallback((t: Theme) => {
    setThemeState(t);
    saveTheme(t);
  }, []);

  return <AppContext.Provider value={{ memberId, setMemberId, theme, setTheme, lock }}>{children}</AppContext.Provider>;
}

export function useApp(): AppContextValue {
  const v = useContext(AppContext);
  if (!v) throw new Error("useApp outside the unlocked application");
  return v;
}

export type Basis = "fy" | "calendar";

export const BASIS_OPTIONS: ReadonlyArray<{ value: Basis; label: string }> = [
  { value: "fy", label: "Financial year" },
  { value: "calendar", label: "Calendar year" },
];

/** The year basis stored: "calendar" only when stored exactly so. */
export const readBasis = (): Basis => (readStored(BASIS_KEY) === "calendar" ? "calendar" : "fy");

/** Year basis of the pages that show years: "calendar" only when stored exactly so. */
export function useBasis(): [Basis, (b: Basis) => void] {
  const [basis, setBasisState] = useState<Basis>(readBasis);
  const setBasis = useCallback((b: Basis) => {
    setBasisState(b);
    writeStored(BASIS_KEY, b);
  }, []);
  return [basis, setBasis];
}

/** The members' read, to be asked for ahead of a screen as well as by it. */
export const membersQuery = { queryKey: ["members"], queryFn: listMembers };

export function useMembers() {
  return useQuery(membersQuery);
}

/** "Whole family", the selected member's name, or "One member" while it is unknown. */
export function useViewName(): string {
  const { memberId } = useApp();
  const { data } = useMembers();
  if (memberId === null) return "Whole family";
  return data?.find((m) => m.id === memberId)?.name ?? "One member";
}

export function useDriveStatus(enabled = true) {
  return useQuery({ queryKey: ["drive-status"], queryFn: api.driveStatus, refetchInterval: 30_000, enabled });
}

/** Marks every cached query stale so mounted pages reload; call after every write. */
export function useInvalidateAll(): () => Promise<void> {
  const client = useQueryClient();
  return useCallback(() => client.invalidateQueries(), [client]);
}

/** Pages read JSON settings with it. */
export { readJsonObject as parseJsonObject } from "@/data/records";
