import { askedFirst, drawnFirst, yearRows, type Track } from "@/engines/growth";
import type { ManualRow, PortfolioModel, Position } from "@/engines/portfolio";
import { seriesOf } from "@/ui/charts/scales";
import { classCards, holdingEntries, movePct, periodStarts, returnsByClass } from "./classCards";

const AS_OF = "2025-06-30";

const position = (key: string, bucket: Position["bucket"], value: number, extra: Partial<Position> = {}) =>
  ({ key, bucket, value, invested: value * 0.8, closed: false, memberId: 1, xirr: 0.1, instrument: { name: `${key} Fund - Direct Plan - Growth` }, ...extra }) as Position;

const manual = (id: number, type: string, bucket: ManualRow["bucket"], value: number, invested = 0, extra: Partial<ManualRow> = {}) =>
  ({
    asset: { id, type, name: `${type} ${id}`, institution: null, member_id: 1 },
    typeLabel: type.toUpperCase(),
    bucket,
    value,
    invested,
    liability: false,
    xirr: null,
    ...extra,
  }) as unknown as ManualRow;

// A track growing linearly by `perDay` rupees from `start` and money put in on the first day.
const track = (key: string, bucket: Track["bucket"], start: number, perDay: number, extra: Partial<Track> = {}): Track => ({
  key,
  label: key,
  bucket,
  memberId: 1,
  estimated: false,
  liability: false,
  priceDate: null,
  value: (d: string) => start + perDay * ((Date.parse(d) - Date.parse("2025-01-01")) / 86_400_000),
  money: [{ date: "2025-01-01", amount: start }],
  capital: [],
  ...extra,
});

const model = (p: Partial<PortfolioModel>) =>
  ({ positions: [], manual: [], closedManual: [], dayByBucket: {}, ...p }) as Pick<PortfolioModel, "positions" | "manual" | "closedManual" | "dayByBucket">;

describe("periodStarts", () => {
  it.each([
    ["2025-06-30", "fy", { mtd: "2025-05-31", ytd: "2025-03-31", ytdLabel: "FYTD" }],
    ["2026-02-10", "fy", { mtd: "2026-01-31", ytd: "2025-03-31", ytdLabel: "FYTD" }],
    ["2026-01-10", "calendar", { mtd: "2025-12-31", ytd: "2025-12-31", ytdLabel: "YTD" }],
    ["2025-04-01", "fy", { mtd: "2025-03-31", ytd: "2025-03-31", ytdLabel: "FYTD" }],
  ] as const)("%s on the %s basis", (asOf, basis, starts) => {
    expect(periodStarts(asOf, basis)).toEqual(starts);
  });
});

describe("movePct", () => {
  it.each([
    [0.00005, "<0.01%"],
    [-0.0005, "0.05%"],
    [0.0123, "1.2%"],
    [-0.25, "25.0%"],
  ])("%d → %s", (f, text) => {
    expect(movePct(f)).toBe(text);
  });
});

describe("classCards", () => {
  it("shows the four classes holding most, in the table's order", () => {
    const cards = classCards(
      model({
        positions: [position("eq", "mf_equity", 500), position("debt", "mf_debt", 100), position("infy", "stocks", 50)],
        manual: [manual(1, "fd", "fixed", 300), manual(2, "small_saving", "retirement", 200), manual(3, "real_estate", "real_estate", 1000, 800)],
      }),
      [],
      [],
      AS_OF,
      "fy",
    );
    expect(cards.map((c) => [c.def.key, c.value, c.count])).toEqual([
      ["mf", 600, 2],
      ["fd", 300, 1],
      ["post_office", 200, 1],
      ["real_estate", 1000, 1],
    ]);
    expect(cards[3].sinceBuy).toEqual({ amount: 200, pct: 0.25 });
  });

  it("leaves out closed, empty and liability holdings", () => {
    const cards = classCards(
      model({
        positions: [position("old", "stocks", 100, { closed: true }), position("zero", "stocks", 0)],
        manual: [manual(5, "fd", "fixed", 100, 0, { liability: true })],
        closedManual: [manual(6, "fd", "fixed", 400)],
      }),
      [],
      [],
      AS_OF,
      "fy",
    );
    expect(cards).toEqual([]);
  });

  it("takes the funds' day from the model and the deposits' day from a day of interest", () => {
    const cards = classCards(
      model({
        positions: [position("eq", "mf_equity", 1100)],
        manual: [manual(1, "fd", "fixed", 1000)],
        dayByBucket: { mf_equity: 100 },
      }),
      [track("1:1", "mf_equity", 1000, 1), track("a1", "fixed", 1000, 0.5)],
      [],
      AS_OF,
      "fy",
    );
    const [mf, fd] = cards;
    expect(mf.day).toEqual({ amount: 100, pct: 0.1 });
    expect(fd.day?.amount).toBeCloseTo(0.5, 6);
    // Month to date: 30 days of growth on the fund, since 31 May.
    expect(mf.mtd?.amount).toBeCloseTo(30, 6);
    expect(mf.ytd?.amount).toBeCloseTo(91, 6);
  });

  it("marks a class all of whose tracks are left out of growth, and estimated values", () => {
    const cards = classCards(
      model({ positions: [position("eq", "mf_equity", 1000), position("infy", "stocks", 500)] }),
      [track("1:1", "mf_equity", 1000, 1), track("2:1", "stocks", 500, 1, { estimated: true })],
      ["mf_equity"],
      AS_OF,
      "calendar",
    );
    const [mf, shares] = cards;
    expect([mf.excluded, mf.mtd, mf.ytd]).toEqual([true, null, null]);
    expect([shares.excluded, shares.estimated]).toEqual([false, true]);
  });
});

describe("holdingEntries", () => {
  it("names funds shortly and account numbers by institution, owners by first name, largest first", () => {
    const entries = holdingEntries(
      {
        positions: [position("1:1", "mf_equity", 500), position("2:1", "stocks", 50, { closed: true })],
        manual: [
          manual(7, "fd", "fixed", 800, 0, { asset: { id: 7, type: "fd", name: "50100123456789", institution: "HDFC Bank", member_id: null } } as Partial<ManualRow>),
          manual(8, "loan", "other", 900, 0, { liability: true }),
        ],
      },
      [{ id: 1, name: "Asha Rao" }],
    );
    expect(entries.map((e) => [e.name, e.acct, e.owner, e.path])).toEqual([
      ["HDFC Bank FD", "··6789", "Joint", "/fixed/7"],
      ["1:1 Fund · Direct", null, "Asha", "/investments/1-1"],
    ]);
  });
});

describe("returnsByClass", () => {
  it("keeps classes with money, a value and a believable return, best first", () => {
    const rows = returnsByClass(
      [
        track("a", "mf_equity", 1000, 0.5),
        track("b", "fixed", 1000, 0.2),
        track("c", "gold", 1000, 0.5, { money: [] }),
        track("d", "stocks", 10, 100),
        track("e", "cash", 1000, 0.5),
        track("f", "other", 1000, 1, { liability: true }),
      ],
      ["cash"],
      AS_OF,
    );
    expect(rows.map((r) => r.key)).toEqual(["mf_equity", "fixed"]);
    expect(rows[0].xirr).toBeGreaterThan(rows[1].xirr);
  });
});

describe("the dates the Overview draws", () => {
  // The tracks are handed over with these dates worked out (drawnFirst): a date the Overview asked
  // for beyond them would be worked out while the screen is drawn, every track at once.
  it.each([
    ["2025-06-30", "fy"],
    ["2025-06-30", "calendar"],
    ["2026-03-31", "fy"],
    ["2026-01-01", "calendar"],
  ] as const)("on %s (%s) are all among those worked out first", (asOf, basis) => {
    const asked = new Set<string>();
    const watched = (t: Track): Track => ({ ...t, value: (d) => (asked.add(d), t.value(d)) });
    const tracks = [
      watched(track("a", "mf_equity", 1000, 1, { money: [{ date: "2012-05-01", amount: 1000 }] })),
      watched(track("b", "fixed", 500, 0.1, { money: [{ date: "2019-02-01", amount: 500 }] })),
    ];
    const p = model({ positions: [position("a", "mf_equity", 2000)], manual: [manual(1, "fd", "fixed", 600, 500)] }) as PortfolioModel;
    classCards(p, tracks, [], asOf, basis);
    returnsByClass(tracks, [], asOf);
    yearRows(tracks, basis, asOf, 6);
    seriesOf(tracks, asOf, 3);
    const first = new Set(drawnFirst(asOf));
    expect([...asked].filter((d) => !first.has(d))).toEqual([]);
    expect(askedFirst(asOf)).toEqual(expect.arrayContaining([...first]));
  });
});
