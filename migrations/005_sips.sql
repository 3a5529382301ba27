-- Systematic investment plans, the slab rate of a member and grandfathered values.
CREATE TABLE sips (
  id INTEGER PRIMARY KEY,
  instrument_id INTEGER NOT NULL REFERENCES instruments(id) ON DELETE CASCADE,
  member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
  folio TEXT,
  amount REAL NOT NULL,
  frequency TEXT NOT NULL DEFAULT 'monthly',
  day INTEGER NOT NULL,
  start TEXT NOT NULL,
  end_date TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  generated_through TEXT,
  data TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_sips_position ON sips(instrument_id, member_id);

ALTER TABLE members ADD COLUMN tax_slab REAL;
ALTER TABLE instruments ADD COLUMN fmv_2018 REAL;
