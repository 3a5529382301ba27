/** The one-line state of the cloud backup, shown in the sidebar and in Settings. */
import type { DriveStatus } from "@/bridge";
import { fmtDate, timeAgo, toIsoDate } from "@/engines/dates";

export type StatusTone = "ok" | "warn" | "muted";

export interface StatusLine {
  text: string;
  tone: StatusTone;
}

/** The local date of an instant, "5 Mar 2025". */
export function fmtInstantDate(instant: string): string {
  const d = new Date(instant);
  return Number.isNaN(d.getTime()) ? fmtDate(null) : fmtDate(toIsoDate(d));
}

/** Null when not connected: the caller then shows the local backup line. */
export function backupStatusLine(s: DriveStatus | null | undefined, now: Date | number = Date.now()): StatusLine | null {
  if (!s || !s.connected) return null;
  if (s.busy) return { text: "Backing up to Drive…", tone: "muted" };
  if (s.last_error) {
    const e = s.last_error.toLowerCase();
    if (e.includes("offline")) return { text: "Backup waiting · offline", tone: "warn" };
    if (e.includes("connect")) return { text: "Drive backup failed · reconnect", tone: "warn" };
    return { text: "Drive backup failed · retrying", tone: "warn" };
  }
  if (s.last_ok_at) {
    const when = timeAgo(s.last_ok_at, now) ?? fmtInstantDate(s.last_ok_at);
    return { text: `Drive · ${when}${s.pending && !s.auto ? " · changes not saved" : ""}`, tone: "ok" };
  }
  return { text: s.auto ? "Drive · first backup soon" : "Drive · not backed up yet", tone: "muted" };
}

/** The local backup line: the later of the two backup times, or "never". */
export function localBackupText(settings: Readonly<Record<string, string>>): string {
  const times = [settings.last_drive_backup_at, settings.last_backup_at].filter((t): t is string => !!t);
  if (!times.length) return "never";
  const latest = times.reduce((a, b) => (b > a ? b : a));
  return fmtInstantDate(latest);
}
