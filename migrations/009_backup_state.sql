-- The change counter: the family's own data changed since the last cloud backup while
-- seq > backed_up_seq. A new or migrated ledger counts as changed until its first backup.
CREATE TABLE backup_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  seq INTEGER NOT NULL DEFAULT 0,
  backed_up_seq INTEGER NOT NULL DEFAULT 0,
  changed_at INTEGER
);
INSERT INTO backup_state (id, seq, backed_up_seq) VALUES (1, 1, 0);

-- Prices, exchange rates, the scheme list, snapshots and history are not counted, so
-- refreshing market data never makes a backup due. Settings written as bookkeeping (sync
-- times, cached market values, the drive's own keys) are not counted either.

CREATE TRIGGER backup_members_insert AFTER INSERT ON members FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_members_update AFTER UPDATE ON members FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_members_delete AFTER DELETE ON members FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_instruments_insert AFTER INSERT ON instruments FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_instruments_update AFTER UPDATE ON instruments FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_instruments_delete AFTER DELETE ON instruments FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_transactions_insert AFTER INSERT ON transactions FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_transactions_update AFTER UPDATE ON transactions FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_transactions_delete AFTER DELETE ON transactions FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_assets_insert AFTER INSERT ON assets FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_assets_update AFTER UPDATE ON assets FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_assets_delete AFTER DELETE ON assets FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_documents_insert AFTER INSERT ON documents FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_documents_update AFTER UPDATE ON documents FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_documents_delete AFTER DELETE ON documents FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_notes_insert AFTER INSERT ON notes FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_notes_update AFTER UPDATE ON notes FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_notes_delete AFTER DELETE ON notes FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_folios_insert AFTER INSERT ON folios FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_folios_update AFTER UPDATE ON folios FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_folios_delete AFTER DELETE ON folios FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_income_insert AFTER INSERT ON income FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_income_update AFTER UPDATE ON income FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_income_delete AFTER DELETE ON income FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_sips_insert AFTER INSERT ON sips FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_sips_update AFTER UPDATE ON sips FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_sips_delete AFTER DELETE ON sips FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_entries_insert AFTER INSERT ON property_entries FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_entries_update AFTER UPDATE ON property_entries FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_entries_delete AFTER DELETE ON property_entries FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_values_insert AFTER INSERT ON property_values FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_values_update AFTER UPDATE ON property_values FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_property_values_delete AFTER DELETE ON property_values FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_imports_insert AFTER INSERT ON imports FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_imports_update AFTER UPDATE ON imports FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_imports_delete AFTER DELETE ON imports FOR EACH ROW
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_settings_insert AFTER INSERT ON settings FOR EACH ROW
WHEN NEW.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'history_incomplete',
    'gold_usd_oz',
    'gold_usd_oz_prev',
    'gold_date',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND NEW.key NOT LIKE 'gdrive_%'
  AND NEW.key NOT LIKE 'drive_%'
  AND NEW.key NOT LIKE 'quote_scale_%'
  AND NEW.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_settings_update AFTER UPDATE ON settings FOR EACH ROW
WHEN NEW.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'history_incomplete',
    'gold_usd_oz',
    'gold_usd_oz_prev',
    'gold_date',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND NEW.key NOT LIKE 'gdrive_%'
  AND NEW.key NOT LIKE 'drive_%'
  AND NEW.key NOT LIKE 'quote_scale_%'
  AND NEW.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;

CREATE TRIGGER backup_settings_delete AFTER DELETE ON settings FOR EACH ROW
WHEN OLD.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'history_incomplete',
    'gold_usd_oz',
    'gold_usd_oz_prev',
    'gold_date',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND OLD.key NOT LIKE 'gdrive_%'
  AND OLD.key NOT LIKE 'drive_%'
  AND OLD.key NOT LIKE 'quote_scale_%'
  AND OLD.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE backup_state SET seq = seq + 1, changed_at = CAST(strftime('%s','now') AS INTEGER) WHERE id = 1;
END;
