/**
 * The sidebar's counts kept in the ledger, so a start or a reload on a screen drawn from kept
 * figures is not left waiting for the whole ledger's model just for the counts beside its entries.
 * The status lines' settings (backups, prices) move no change count, so they are read afresh.
 */
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { dbQuery } from "@/bridge";
import { keepFigures, readKept } from "@/data/keptFigures";
import { todayIso } from "@/engines/dates";
import { readMember } from "@/state/AppContext";
import { LEDGER_TABLES } from "@/state/portfolioQueries";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";
import type { NavCounts } from "./navCounts";

const nameOf = (memberId: number | null) => `sidebar:${memberId ?? "family"}`;

const STATUS_SQL = "SELECT key, value FROM settings WHERE key IN ('last_drive_backup_at', 'last_backup_at', 'prices_updated_at')";

export interface KeptSidebar {
  counts: NavCounts;
  settings: Record<string, string>;
}

function keptSidebarQuery(memberId: number | null, today: string) {
  return {
    queryKey: ["portfolio", "kept-sidebar", memberId, today] as const,
    // A write leaves the counts out of date: read again, they are not found.
    meta: { tables: LEDGER_TABLES },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async (): Promise<KeptSidebar | null> => {
      const counts = await readKept<NavCounts>(nameOf(memberId), today);
      if (!counts) return null;
      const rows = await dbQuery<{ key: string; value: string }>(STATUS_SQL);
      return { counts, settings: Object.fromEntries(rows.map((r) => [r.key, r.value])) };
    },
  };
}

/** The counts kept for this view and day, with the status lines' settings; null when none hold. */
export function useKeptSidebar(memberId: number | null, today: string, enabled: boolean) {
  return useQuery({ ...keptSidebarQuery(memberId, today), enabled });
}

/**
 * Starts the read of the counts kept for the view the application opens with. The ledger answers
 * one read at a time: asked after the whole ledger's rows, they would come in no sooner than the model.
 */
export function readKeptSidebarAhead(client: QueryClient): void {
  void client.prefetchQuery(keptSidebarQuery(readMember(), todayIso()));
}

/** Keeps the view's counts worked out from the ledger as it stood at `changes`. */
export function keepSidebar(memberId: number | null, today: string, changes: number, counts: NavCounts): Promise<void> {
  return keepFigures(nameOf(memberId), today, changes, counts);
}
