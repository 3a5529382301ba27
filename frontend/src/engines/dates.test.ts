import {
  addDays,
  addMonths,
  lastDateOnOrBefore,
  daysBetween,
  fmtDate,
  fmtDateTime,
  fmtMonth,
  formatDateInput,
  fyEnd,
  fyLabel,
  fyOf,
  fyStart,
  getDateFormat,
  inFy,
  isoFromParts,
  parseDateInput,
  parseIsoDate,
  parseStatementDate,
  setDateFormat,
  subscribeDateFormat,
  timeAgo,
  toIsoDate,
  type DateFormat,
} from "./dates";

// Every calendar rule must hold wherever the computer is; zones west of
// UTC catch a date read as UTC midnight, Santiago has midnight DST jumps.
const ZONES = ["UTC", "America/New_York", "Australia/Sydney", "America/Santiago", "Europe/London"];
const originalTz = process.env.TZ;

describe.each(ZONES)("calendar arithmetic in %s", (zone) => {
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = originalTz;
  });

  test("the zone is in force", () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(zone);
  });

  test("a date survives a round trip through a local date", () => {
    for (const d of ["2025-03-09", "2025-11-02", "2024-09-08", "2025-04-06", "1900-01-01", "2200-12-31"]) {
      expect(toIsoDate(parseIsoDate(d))).toBe(d);
    }
    expect(toIsoDate(parseIsoDate("2025-03"))).toBe("2025-03-01");
    expect(toIsoDate(parseIsoDate("2025-03-05T23:00:00Z"))).toBe("2025-03-05");
  });

  test.each([
    ["2025-03-01", "2025-04-01", 31],
    ["2024-09-01", "2024-10-01", 30],
    ["2025-10-01", "2025-11-10", 40],
    ["2024-01-01", "2025-01-01", 366],
    ["2025-04-01", "2025-03-01", -31],
  ])("daysBetween %s and %s is %i across daylight saving", (a, b, days) => {
    expect(daysBetween(a, b)).toBe(days);
  });

  test.each([
    ["2025-01-31", 1, "2025-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2024-03-31", -1, "2024-02-29"],
    ["2024-02-29", 12, "2025-02-28"],
    ["2025-11-15", 3, "2026-02-15"],
    ["2025-01-15", -13, "2023-12-15"],
  ])("addMonths(%s, %i) is %s", (d, n, out) => {
    expect(addMonths(d, n)).toBe(out);
  });

  test("addDays walks over DST changes and month ends", () => {
    expect(addDays("2025-03-08", 2)).toBe("2025-03-10");
    expect(addDays("2024-09-07", 2)).toBe("2024-09-09");
    expect(addDays("2025-03-01", -1)).toBe("2025-02-28");
  });

  test("display of dates and months", () => {
    expect(fmtDate("2025-03-05")).toBe("5 Mar 2025");
    expect(fmtDate("")).toBe("—");
    expect(fmtDate(null)).toBe("—");
    expect(fmtMonth("2025-03")).toBe("Mar 2025");
    expect(fmtMonth("2025-12-31")).toBe("Dec 2025");
    expect(fmtMonth(undefined)).toBe("—");
  });

  test("fmtDateTime shows the local clock", () => {
    expect(fmtDateTime(new Date(2025, 2, 5, 21, 5).toISOString())).toBe("5 Mar 2025, 9:05 pm");
    expect(fmtDateTime(new Date(2025, 2, 5, 0, 7).toISOString())).toBe("5 Mar 2025, 12:07 am");
    expect(fmtDateTime(new Date(2025, 2, 5, 12, 0).toISOString())).toBe("5 Mar 2025, 12:00 pm");
    expect(fmtDateTime("not a time")).toBe("—");
    expect(fmtDateTime("")).toBe("—");
  });

  test("typed dates parse to the same calendar day", () => {
    expect(parseDateInput("03/04/2025", "dd/mm/yyyy")).toBe("2025-04-03");
    expect(parseDateInput("3 April 25", "dd/mm/yyyy")).toBe("2025-04-03");
  });
});

describe("financial years", () => {
  test.each([
    [2024, "FY 2024-25"],
    [2025, "FY 2025-26"],
    [2099, "FY 2099-00"],
    [2009, "FY 2009-10"],
  ])("fyLabel(%i) is %s", (year, label) => {
    expect(fyLabel(year)).toBe(label);
  });

  test("a year runs from 1 April to 31 March", () => {
    expect(fyStart(2024)).toBe("2024-04-01");
    expect(fyEnd(2024)).toBe("2025-03-31");
    expect(fyOf("2025-03-31")).toBe(2024);
    expect(fyOf("2025-04-01")).toBe(2025);
    expect(fyOf("2025-01-15")).toBe(2024);
    expect(inFy("2025-03-31", 2024)).toBe(true);
    expect(inFy("2025-04-01", 2024)).toBe(false);
    expect(inFy("", 2024)).toBe(false);
    expect(inFy(null, 2024)).toBe(false);
  });
});

describe("timeAgo", () => {
  const now = new Date("2025-03-05T12:00:00Z").getTime();
  const ago = (ms: number) => new Date(now - ms).toISOString();
  test.each([
    [30_000, "just now"],
    [60_000, "1 min ago"],
    [59 * 60_000, "59 min ago"],
    [3 * 3_600_000 + 59_000, "3 h ago"],
    [23 * 3_600_000 + 59 * 60_000, "23 h ago"],
    [24 * 3_600_000, undefined],
  ])("%i ms ago reads %s", (ms, text) => {
    expect(timeAgo(ago(ms), now)).toBe(text);
  });
  test("unreadable instants give nothing", () => {
    expect(timeAgo("", now)).toBeUndefined();
    expect(timeAgo("garbage", now)).toBeUndefined();
  });
});

describe("isoFromParts", () => {
  test.each([
    [2024, 2, 29, "2024-02-29"],
    [2025, 2, 29, null],
    [2025, 4, 31, null],
    [1899, 12, 31, null],
    [2201, 1, 1, null],
    [2025, 13, 1, null],
    [2025, 0, 1, null],
    [2025, 1, 0, null],
  ])("%i-%i-%i gives %s", (y, m, d, out) => {
    expect(isoFromParts(y, m, d)).toBe(out);
  });
});

describe("parseDateInput", () => {
  test.each<[string, DateFormat, string | null]>([
    ["03/04/2025", "dd/mm/yyyy", "2025-04-03"],
    ["03/04/2025", "mm/dd/yyyy", "2025-03-04"],
    ["03/04/2025", "yyyy-mm-dd", "2025-04-03"],
    ["03/04/2025", "dd-mmm-yyyy", "2025-04-03"],
    ["2025.4.3", "mm/dd/yyyy", "2025-04-03"],
    ["2025-04-03", "dd/mm/yyyy", "2025-04-03"],
    ["03042025", "dd/mm/yyyy", "2025-04-03"],
    ["03042025", "mm/dd/yyyy", "2025-03-04"],
    ["3 April 25", "dd/mm/yyyy", "2025-04-03"],
    ["5 March 2025", "mm/dd/yyyy", "2025-03-05"],
    ["05-mar-25", "dd/mm/yyyy", "2025-03-05"],
    ["5 Mar, 2025", "dd/mm/yyyy", "2025-03-05"],
    ["  3.4.25 ", "dd/mm/yyyy", "2025-04-03"],
    ["3 4 51", "dd/mm/yyyy", "1951-04-03"],
    ["3/4/50", "dd/mm/yyyy", "2050-04-03"],
    ["31/04/2025", "dd/mm/yyyy", null],
    ["29/02/2025", "dd/mm/yyyy", null],
    ["1/1/1899", "dd/mm/yyyy", null],
    ["5 Foo 2025", "dd/mm/yyyy", null],
    ["3/4", "dd/mm/yyyy", null],
    ["3//4/2025", "dd/mm/yyyy", null],
    ["", "dd/mm/yyyy", null],
    ["yesterday", "dd/mm/yyyy", null],
  ])("%j under %s gives %s", (text, format, out) => {
    expect(parseDateInput(text, format)).toBe(out);
  });
});

describe("formatDateInput", () => {
  test.each<[DateFormat, string]>([
    ["dd/mm/yyyy", "31/03/2025"],
    ["dd-mmm-yyyy", "31-Mar-2025"],
    ["yyyy-mm-dd", "2025-03-31"],
    ["mm/dd/yyyy", "03/31/2025"],
  ])("%s shows %s", (format, text) => {
    expect(formatDateInput("2025-03-31", format)).toBe(text);
    expect(parseDateInput(text, format)).toBe("2025-03-31");
  });
  test("non-dates show as empty", () => {
    expect(formatDateInput("", "dd/mm/yyyy")).toBe("");
    expect(formatDateInput("2025-3-1", "dd/mm/yyyy")).toBe("");
    expect(formatDateInput(null)).toBe("");
  });
});

describe("parseStatementDate", () => {
  test.each([
    ["05-Mar-2025", "2025-03-05"],
    ["5 mar 2025", "2025-03-05"],
    ["5/3/2025", "2025-03-05"],
    [" 05-03-2025 ", "2025-03-05"],
    ["31/02/2024", null],
    ["05-Xyz-2025", null],
    ["05-Mar-25", null],
    ["2025-03-05", null],
    ["5.3.2025", null],
  ])("%j gives %s", (text, out) => {
    expect(parseStatementDate(text)).toBe(out);
  });
});

describe("date-format store", () => {
  afterEach(() => setDateFormat("dd/mm/yyyy"));

  test("starts at DD/MM/YYYY and tells subscribers of real changes only", () => {
    expect(getDateFormat()).toBe("dd/mm/yyyy");
    const calls: string[] = [];
    const off = subscribeDateFormat(() => calls.push(getDateFormat()));
    setDateFormat("mm/dd/yyyy");
    setDateFormat("mm/dd/yyyy");
    setDateFormat("dd.mm.yy");
    setDateFormat(null);
    setDateFormat("yyyy-mm-dd");
    off();
    setDateFormat("dd/mm/yyyy");
    expect(calls).toEqual(["mm/dd/yyyy", "yyyy-mm-dd"]);
  });

  test("the store's format is the default for typed dates", () => {
    setDateFormat("mm/dd/yyyy");
    expect(parseDateInput("03/04/2025")).toBe("2025-03-04");
    expect(formatDateInput("2025-03-04")).toBe("03/04/2025");
  });
});

describe("day arithmetic without Date objects", () => {
  test("agrees with the calendar over four centuries, leap days and daylight-saving changes included", () => {
    const start = new Date(1899, 11, 25);
    let previous = toIsoDate(start);
    for (let i = 7; i < 146_100; i += 7) {
      const d = new Date(1899, 11, 25 + i);
      const iso = toIsoDate(d);
      expect(addDays(previous, 7)).toBe(iso);
      expect(daysBetween(previous, iso)).toBe(7);
      previous = iso;
    }
    expect(daysBetween("1900-02-28", "1900-03-01")).toBe(1);
    expect(daysBetween("2000-02-28", "2000-03-01")).toBe(2);
    expect(addDays("2024-03-01", -1)).toBe("2024-02-29");
    expect(daysBetween("2025-01-01", "2024-01-01")).toBe(-366);
  });
});

describe("lastDateOnOrBefore", () => {
  const dates = ["2024-01-31", "2024-02-29", "2024-02-29", "2024-03-31"];
  it.each([
    ["before the first", "2024-01-30", -1],
    ["on the first", "2024-01-31", 0],
    ["between two", "2024-02-15", 0],
    ["on a repeated date, its last", "2024-02-29", 2],
    ["after the last", "2025-01-01", 3],
  ])("%s", (_, date, at) => {
    expect(lastDateOnOrBefore(dates, date)).toBe(at);
  });
  it("finds nothing in no dates", () => {
    expect(lastDateOnOrBefore([], "2024-01-01")).toBe(-1);
  });
});
