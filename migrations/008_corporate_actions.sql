-- The first buy date of units that arrived without a purchase, and earlier trading codes.
ALTER TABLE transactions ADD COLUMN acquired TEXT;
ALTER TABLE instruments ADD COLUMN data TEXT NOT NULL DEFAULT '{}';
