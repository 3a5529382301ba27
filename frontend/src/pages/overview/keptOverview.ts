/**
 * The Overview's figures kept in the ledger: one value per view (the family, each member), for the
 * day and year basis they were worked out on. Read before the ledger itself when the Overview is
 * the first screen, so a start draws them while the ledger's rows still travel.
 */
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { dbQuery } from "@/bridge";
import { keepFigures, readKept } from "@/data/keptFigures";
import { todayIso } from "@/engines/dates";
import { readBasis, readMember, type Basis } from "@/state/AppContext";
import { CASH_TABLES, TRACK_TABLES } from "@/state/portfolioQueries";
import { KEPT_UNTIL_WRITTEN } from "@/state/queryClient";
import { STATUS_SETTINGS, withStatusNow } from "./modelFigures";
import type { OverviewFigures } from "./overviewFigures";

const nameOf = (memberId: number | null) => `overview:${memberId ?? "family"}`;
const keyOf = (today: string, basis: Basis) => `${today}|${basis}`;

// Asked with the kept figures, in the same turn: the ledger answers one read at a time, and asked
// once they are in, it would wait behind the ledger's rows.
const STATUS_SQL = `SELECT key, value FROM settings WHERE key IN (${STATUS_SETTINGS.map(() => "?").join(", ")})`;

function keptQuery(memberId: number | null, basis: Basis, today: string) {
  return {
    queryKey: ["portfolio", "kept-overview", memberId, basis, today] as const,
    // A write to what they were worked out from leaves them out of date: read again, they are not found.
    meta: { tables: [...new Set([...TRACK_TABLES, ...CASH_TABLES])] },
    ...KEPT_UNTIL_WRITTEN,
    queryFn: async (): Promise<OverviewFigures | null> => {
      const [figures, status] = await Promise.all([
        readKept<OverviewFigures>(nameOf(memberId), keyOf(today, basis)),
        dbQuery<{ key: string; value: string }>(STATUS_SQL, [...STATUS_SETTINGS]).catch(() => null),
      ]);
      // Without the status as it stands, what was kept of it may be out of date: the live model tells.
      if (!figures || !status) return null;
      return { ...figures, model: withStatusNow(figures.model, Object.fromEntries(status.map((r) => [r.key, r.value]))) };
    },
  };
}

/** The figures kept for this view, day and basis; null when there are none that hold. */
export function useKeptOverview(memberId: number | null, basis: Basis, enabled: boolean) {
  return useQuery({ ...keptQuery(memberId, basis, todayIso()), enabled });
}

/** Reads the figures kept for the view the application opens with, before the Overview asks; null when none hold. */
export function readKeptOverviewAhead(client: QueryClient): Promise<OverviewFigures | null> {
  return client.fetchQuery(keptQuery(readMember(), readBasis(), todayIso()));
}

/** Keeps the view's figures worked out from the ledger as it stood at `changes`. */
export function keepOverview(memberId: number | null, basis: Basis, today: string, changes: number, figures: OverviewFigures): Promise<void> {
  return keepFigures(nameOf(memberId), keyOf(today, basis), changes, figures);
}
