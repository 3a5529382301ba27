/** One method per native command, with named parameters. */
import { invoke } from "./ipc";

export interface VaultStatus {
  exists: boolean;
  unlocked: boolean;
  data_dir: string;
  /** The identity of this opening of the ledger (new at every unlock), or null while none is open. */
  ledger?: string | null;
  /** Present only when a start finished (or undid) a restore, reset or start over that was cut short; kept until a ledger opens. */
  interrupted_swap?: InterruptedSwap;
}

export interface InterruptedSwap {
  op: "restore" | "reset" | "start_over";
  /** false: the earlier ledger was put back instead. */
  finished: boolean;
  /** Unix seconds. */
  at: number;
  /** The folder that holds the earlier ledger, or null when there is none. */
  aside: string | null;
}

export interface ExecResult {
  changes: number;
  last_insert_id: number;
}

/** One backup in the drive's application folder; `size` is a decimal text of bytes. */
export interface DriveFile {
  id: string;
  name: string;
  size: string | null;
  createdTime: string | null;
  computer: string | null;
}

export interface DriveStatus {
  connected: boolean;
  built_in: boolean;
  account: string | null;
  auto: boolean;
  busy: boolean;
  last_ok_at: string | null;
  last_error: string | null;
  pending: boolean;
}

/** One instrument found by `market_search`; every value is a text. */
export interface SearchHit {
  symbol: string;
  name: string;
  exchange: string;
  kind: string;
}

/** A dated value: a close, a high or a fund's NAV. */
export interface DatedValue {
  date: string;
  nav: number;
}

export const api = {
  status: () => invoke<VaultStatus>("vault_status"),
  create: (password: string) => invoke<string>("vault_create", { password }),
  unlock: (password: string) => invoke<unknown>("vault_unlock", { password }),
  recover: (recoveryKey: string, newPassword: string) =>
    invoke<unknown>("vault_recover", { recoveryKey, newPassword }),
  changePassword: (oldPassword: string, newPassword: string) =>
    invoke<unknown>("vault_change_password", { oldPassword, newPassword }),
  lock: () => invoke<unknown>("vault_lock"),
  reset: (password: string) => invoke<unknown>("vault_reset", { password }),
  startOver: () => invoke<string>("vault_start_over"),

  amfiSync: () => invoke<unknown>("market_amfi_sync"),
  mfHistory: (code: string) => invoke<unknown>("market_mf_history", { code }),
  priceOn: (symbol: string, date: string) => invoke<unknown>("market_price_on", { symbol, date }),
  priceHighOn: (symbol: string, date: string) => invoke<DatedValue | null>("market_price_high_on", { symbol, date }),
  history: (symbol: string) => invoke<unknown>("market_history", { symbol }),
  historyWeekly: (symbol: string) => invoke<unknown>("market_history_weekly", { symbol }),
  dividends: (symbol: string) => invoke<unknown>("market_dividends", { symbol }),
  fxHistory: (currency: string, start: string) => invoke<unknown>("market_fx_history", { currency, start }),
  quotes: (symbols: string[]) => invoke<unknown>("market_quotes", { symbols }),
  search: (query: string) => invoke<SearchHit[]>("market_search", { query }),
  nseEquities: () => invoke<unknown>("nse_equities"),
  nseSymbolChanges: () => invoke<unknown>("nse_symbol_changes"),
  sheetRows: (bytes: Uint8Array | ArrayLike<number>) =>
    invoke<unknown>("sheet_rows", { bytes: Array.from(bytes as ArrayLike<number>) }),
  fx: (currencies: string[]) => invoke<unknown>("market_fx", { currencies }),

  docStore: (path: string) => invoke<unknown>("doc_store", { path }),
  docExport: (blobId: string, dest: string) => invoke<unknown>("doc_export", { blobId, dest }),
  docOpen: (blobId: string, fileName: string) => invoke<unknown>("doc_open", { blobId, fileName }),
  docDelete: (blobId: string) => invoke<unknown>("doc_delete", { blobId }),

  backupLocal: (dest: string) => invoke<unknown>("backup_local", { dest }),
  restoreLocal: (src: string) => invoke<string>("restore_local", { src }),
  driveConnect: () => invoke<unknown>("drive_connect"),
  driveBackup: () => invoke<unknown>("drive_backup"),
  driveList: () => invoke<DriveFile[]>("drive_list"),
  driveRestore: (fileId: string) => invoke<string>("drive_restore", { fileId }),
  driveDisconnect: () => invoke<unknown>("drive_disconnect"),
  driveStatus: () => invoke<DriveStatus>("drive_status"),
};
