import type { DriveStatus } from "@/bridge";
import { backupStatusLine, localBackupText } from "./backupStatus";

const NOW = new Date("2026-03-10T12:00:00Z");
const base: DriveStatus = {
  connected: true,
  built_in: true,
  account: "a@example.com",
  auto: true,
  busy: false,
  last_ok_at: null,
  last_error: null,
  pending: false,
};

describe("backupStatusLine", () => {
  const twoDaysAgo = "2026-03-08T09:00:00Z";
  it.each<[string, Partial<DriveStatus> | null, string | null, string | null]>([
    ["no status", null, null, null],
    ["not connected", { connected: false, busy: true }, null, null],
    ["busy wins over an error", { busy: true, last_error: "boom" }, "Backing up to Drive…", "muted"],
    ["offline", { last_error: "You're offline. The backup runs again when you're back online." }, "Backup waiting · offline", "warn"],
    ["token refused", { last_error: "Google refused the sign-in. Connect Google Drive again." }, "Drive backup failed · reconnect", "warn"],
    ["any other error", { last_error: "HTTP 500" }, "Drive backup failed · retrying", "warn"],
    ["recent", { last_ok_at: "2026-03-10T11:30:00Z" }, "Drive · 30 min ago", "ok"],
    ["two days ago", { last_ok_at: twoDaysAgo }, "Drive · 8 Mar 2026", "ok"],
    ["pending with auto off", { last_ok_at: twoDaysAgo, pending: true, auto: false }, "Drive · 8 Mar 2026 · changes not saved", "ok"],
    ["pending with auto on", { last_ok_at: twoDaysAgo, pending: true }, "Drive · 8 Mar 2026", "ok"],
    ["never, auto on", {}, "Drive · first backup soon", "muted"],
    ["never, auto off", { auto: false }, "Drive · not backed up yet", "muted"],
  ])("%s", (_, patch, text, tone) => {
    const line = backupStatusLine(patch === null ? null : { ...base, ...patch }, NOW);
    expect(line?.text ?? null).toBe(text);
    expect(line?.tone ?? null).toBe(tone);
  });
});

describe("localBackupText", () => {
  it.each([
    [{}, "never"],
    [{ last_backup_at: "2026-01-05T10:00:00Z" }, "5 Jan 2026"],
    [{ last_backup_at: "2026-01-05T10:00:00Z", last_drive_backup_at: "2026-02-01T10:00:00Z" }, "1 Feb 2026"],
    [{ last_backup_at: "2026-02-03T10:00:00Z", last_drive_backup_at: "2026-02-01T10:00:00Z" }, "3 Feb 2026"],
  ])("%j → %s", (settings, text) => {
    expect(localBackupText(settings)).toBe(text);
  });
});
