-- Tax residency of each member: 'resident', 'nri' or 'oci'.
ALTER TABLE members ADD COLUMN residency TEXT NOT NULL DEFAULT 'resident';
