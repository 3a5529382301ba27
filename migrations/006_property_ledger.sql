-- Each property gets a cost ledger and dated valuations; the figures its row held move
-- into them.
CREATE TABLE property_entries (
  id INTEGER PRIMARY KEY,
  asset_id INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
  date TEXT NOT NULL,
  kind TEXT NOT NULL,
  amount REAL NOT NULL,
  frequency TEXT,
  end_date TEXT,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_property_entries_asset ON property_entries(asset_id, date);

CREATE TABLE property_values (
  asset_id INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
  date TEXT NOT NULL,
  value REAL NOT NULL,
  source TEXT,
  PRIMARY KEY (asset_id, date)
);

-- A property whose data is not valid JSON keeps its row as it is: json_extract would fail
-- the whole script on it, and with it every later open. CASE evaluates lazily, so the JSON
-- functions never see such a row.
INSERT INTO property_entries (asset_id, date, kind, amount, note)
SELECT id, json_extract(data, '$.purchase_date'), 'purchase',
       CAST(json_extract(data, '$.purchase_price') AS REAL),
       'Purchase price (incl. registration)'
FROM assets
WHERE type = 'real_estate'
  AND CASE WHEN json_valid(data)
        THEN json_extract(data, '$.purchase_date') IS NOT NULL
             AND CAST(json_extract(data, '$.purchase_price') AS REAL) > 0
        ELSE 0 END;

INSERT OR IGNORE INTO property_values (asset_id, date, value, source)
SELECT id, COALESCE(json_extract(data, '$.valued_on'), date('now')),
       CAST(json_extract(data, '$.current_value') AS REAL), 'Own estimate'
FROM assets
WHERE type = 'real_estate'
  AND CASE WHEN json_valid(data)
        THEN CAST(json_extract(data, '$.current_value') AS REAL) > 0
        ELSE 0 END;

-- From here on a property's cost and value come from its ledger.
UPDATE assets SET data = json_set(data, '$.ledger', 1)
WHERE type = 'real_estate' AND json_valid(data);
