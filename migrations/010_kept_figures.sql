-- Figures worked out from the whole ledger, kept so that a start can draw them before the
-- ledger is read again. They hold while ledger_changes.n is what it was when they were worked
-- out: every write of a row that any figure may read moves it, market data and history
-- included. The count starts at a random value so that a ledger restored, reset or started over
-- does not meet figures kept at the same count in another ledger.
CREATE TABLE ledger_changes (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  n INTEGER NOT NULL
);
INSERT INTO ledger_changes (id, n) VALUES (1, abs(random() % 1000000000000));

-- No trigger: keeping a figure is not a change of what it was worked out from.
CREATE TABLE kept_figures (
  name TEXT PRIMARY KEY,
  key TEXT NOT NULL,
  changes INTEGER NOT NULL,
  value TEXT NOT NULL
);

CREATE TRIGGER changes_members_insert AFTER INSERT ON members FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_members_update AFTER UPDATE ON members FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_members_delete AFTER DELETE ON members FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_instruments_insert AFTER INSERT ON instruments FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_instruments_update AFTER UPDATE ON instruments FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_instruments_delete AFTER DELETE ON instruments FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_transactions_insert AFTER INSERT ON transactions FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_transactions_update AFTER UPDATE ON transactions FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_transactions_delete AFTER DELETE ON transactions FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_prices_insert AFTER INSERT ON prices FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_prices_update AFTER UPDATE ON prices FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_prices_delete AFTER DELETE ON prices FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_fx_rates_insert AFTER INSERT ON fx_rates FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_fx_rates_update AFTER UPDATE ON fx_rates FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_fx_rates_delete AFTER DELETE ON fx_rates FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_mf_schemes_insert AFTER INSERT ON mf_schemes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_mf_schemes_update AFTER UPDATE ON mf_schemes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_mf_schemes_delete AFTER DELETE ON mf_schemes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_assets_insert AFTER INSERT ON assets FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_assets_update AFTER UPDATE ON assets FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_assets_delete AFTER DELETE ON assets FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_documents_insert AFTER INSERT ON documents FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_documents_update AFTER UPDATE ON documents FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_documents_delete AFTER DELETE ON documents FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_notes_insert AFTER INSERT ON notes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_notes_update AFTER UPDATE ON notes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_notes_delete AFTER DELETE ON notes FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;




CREATE TRIGGER changes_imports_insert AFTER INSERT ON imports FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_imports_update AFTER UPDATE ON imports FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_imports_delete AFTER DELETE ON imports FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_folios_insert AFTER INSERT ON folios FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_folios_update AFTER UPDATE ON folios FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_folios_delete AFTER DELETE ON folios FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_history_insert AFTER INSERT ON history FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_history_update AFTER UPDATE ON history FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_history_delete AFTER DELETE ON history FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_income_insert AFTER INSERT ON income FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_income_update AFTER UPDATE ON income FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_income_delete AFTER DELETE ON income FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_sips_insert AFTER INSERT ON sips FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_sips_update AFTER UPDATE ON sips FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_sips_delete AFTER DELETE ON sips FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_entries_insert AFTER INSERT ON property_entries FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_entries_update AFTER UPDATE ON property_entries FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_entries_delete AFTER DELETE ON property_entries FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_values_insert AFTER INSERT ON property_values FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_values_update AFTER UPDATE ON property_values FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_property_values_delete AFTER DELETE ON property_values FOR EACH ROW
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

-- Every load of the family's figures stores today's net worth; a figure reads only the days
-- before today, and figures are kept for the day they were worked out on, so today's own
-- snapshots (by the program's local date, as the page dates them) move nothing.
CREATE TRIGGER changes_snapshots_insert AFTER INSERT ON snapshots FOR EACH ROW
WHEN NEW.date < date('now', 'localtime')
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_snapshots_update AFTER UPDATE ON snapshots FOR EACH ROW
WHEN OLD.date < date('now', 'localtime') OR NEW.date < date('now', 'localtime')
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_snapshots_delete AFTER DELETE ON snapshots FOR EACH ROW
WHEN OLD.date < date('now', 'localtime')
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

-- Settings that record when a job ran, how a backup went, or the markets strip: no figure is
-- worked out from them, and a job writing them after the figures were kept would cost the next
-- start its shortcut.
CREATE TRIGGER changes_settings_insert AFTER INSERT ON settings FOR EACH ROW
WHEN NEW.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND NEW.key NOT LIKE 'gdrive_%'
  AND NEW.key NOT LIKE 'drive_%'
  AND NEW.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_settings_update AFTER UPDATE ON settings FOR EACH ROW
WHEN NEW.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND NEW.key NOT LIKE 'gdrive_%'
  AND NEW.key NOT LIKE 'drive_%'
  AND NEW.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;

CREATE TRIGGER changes_settings_delete AFTER DELETE ON settings FOR EACH ROW
WHEN OLD.key NOT IN (
    'prices_updated_at',
    'prices_refresh_failed',
    'history_updated_at',
    'amfi_synced_at',
    'dividends_synced_at',
    'nse_lists_checked_at',
    'last_backup_at',
    'last_drive_backup_at',
    'market_indicators')
  AND OLD.key NOT LIKE 'gdrive_%'
  AND OLD.key NOT LIKE 'drive_%'
  AND OLD.key NOT LIKE 'currency_warned_%'
BEGIN
  UPDATE ledger_changes SET n = n + 1 WHERE id = 1;
END;
