-- Month-end series for the growth report, apart from `prices` so that day-change maths
-- only ever sees the latest quotes.
CREATE TABLE history (
  key TEXT NOT NULL,
  date TEXT NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (key, date)
);
