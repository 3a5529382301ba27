export { invoke, inShell, errorText, type Json } from "./ipc";
export { api, type VaultStatus, type InterruptedSwap, type ExecResult, type DriveFile, type DriveStatus, type SearchHit, type DatedValue } from "./api";
export {
  dbQuery,
  dbQueryOne,
  dbExecute,
  dbBatch,
  getSetting,
  setSetting,
  getAllSettings,
  getSettings,
  tablesWritten,
  openLedger,
  onLedger,
  SETTING_READ_SQL,
  SETTING_WRITE_SQL,
  type Row,
  type Param,
  type Statement,
  type LedgerRef,
} from "./db";
