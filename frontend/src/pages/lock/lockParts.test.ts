import { dataFolderOf } from "./lockParts";

test.each([
  ["/home/asha/.local/share/com.brisvale.desktop/backups/pre-restore-20261217-101010", "/home/asha/.local/share/com.brisvale.desktop"],
  ["/data/backups/locked-ledger-20251216-160000/", "/data"],
  ["/srv/backups/data/backups/pre-reset-1", "/srv/backups/data"],
  ["C:\\Users\\Asha\\AppData\\Roaming\\com.brisvale.desktop\\backups\\pre-restore-1", "C:\\Users\\Asha\\AppData\\Roaming\\com.brisvale.desktop"],
  ["/data/elsewhere/pre-restore-1", null],
  ["backups/pre-restore-1", null],
])("the data folder of %j is %j", (aside, home) => expect(dataFolderOf(aside)).toBe(home));
