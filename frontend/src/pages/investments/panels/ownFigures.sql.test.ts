import { loadHistoryParts, loadLedgerSnapshot, type HistoryParts } from "@/data/portfolio";
import { askedFirst, growthTracks, type Track } from "@/engines/growth";
import { buildPortfolio, type LedgerSnapshot, type PortfolioModel } from "@/engines/portfolio";
import { haveSchema, openLedger, withLedger, sqlHandlers } from "@/test/fakeShell";
import { generateLargeLedger } from "@/test/portfolioBench";
import { endingOn, holdingTrack } from "./holdingTrack";
import { holdingGains } from "./holdingGains";
import { loadCapitalGains, memberYearGains } from "@/data/capitalGains";
import { fyOf } from "@/engines/dates";
import { listIncome } from "@/data/records";

describe.skipIf(!haveSchema)("a holding's own figures on a large ledger", () => {
  const ledger = withLedger();
  const TODAY = "2025-12-10";
  let large: ReturnType<typeof openLedger>;
  beforeAll(() => {
    large = openLedger();
    generateLargeLedger(large);
    // A fund whose month-end prices were never fetched: its line runs between trade prices.
    large.exec("DELETE FROM history WHERE key = 'i:7'");
  });
  afterAll(() => large.close());
  beforeEach(() => {
    ledger.shell.handlers = { ...sqlHandlers(large) };
  });

  let read: Promise<{ raw: LedgerSnapshot; parts: HistoryParts; family: Track[]; model: PortfolioModel }> | null = null;
  const whole = () =>
    (read ??= Promise.all([loadLedgerSnapshot(), loadHistoryParts()]).then(([raw, parts]) => ({
      raw,
      parts,
      family: growthTracks(raw, parts.history, null, TODAY, parts.properties),
      model: buildPortfolio(raw, null, TODAY),
    })));

  // Funds with and without month-end prices, Indian and US shares, a holding of each member.
  test.each([1, 2, 3, 7, 150, 201, 250, 291, 300])("instrument %i draws the family's line, and ends on the model's value today", async (id) => {
    const { raw, parts, family, model } = await whole();
    const position = model.positions.find((p) => p.instrument.id === id)!;
    const theirs = family.find((t) => t.key === position.key)!;
    const own = holdingTrack(raw, parts.history[`i:${id}`] ?? [], id, position.memberId, TODAY)!;
    const mine = endingOn(own, TODAY, position.value);

    expect(mine.key).toBe(theirs.key);
    expect(mine.money).toEqual(theirs.money);
    expect(mine.capital).toEqual(theirs.capital);
    expect(mine.estimated).toBe(theirs.estimated);
    const dates = [...askedFirst(TODAY), ...theirs.money.map((m) => m.date), "2005-12-31", "2016-02-29", "2025-12-09"];
    expect(dates.map((d) => mine.value(d))).toEqual(dates.map((d) => theirs.value(d)));
    expect(dates.map((d) => mine.priceDate?.(d))).toEqual(dates.map((d) => theirs.priceDate?.(d)));
    expect(mine.value(TODAY)).toBe(position.value);
    expect(mine.estimated).toBe(id === 7);
  });

  // Funds and shares of every member; on a day whose year has sales in every holding, and on one whose year has none.
  test.each([
    [1, TODAY],
    [150, TODAY],
    [291, TODAY],
    [2, "2023-12-10"],
    [203, "2023-12-10"],
    [300, "2023-12-10"],
  ])("instrument %i's capital gains on %s are the family's, beside its member's sales of that year and slab", async (id, asOf) => {
    const { raw, parts } = await whole();
    const family = await loadCapitalGains(asOf, { ledger: Promise.resolve(raw), history: Promise.resolve(parts.history) });
    const position = buildPortfolio(raw, null, asOf).positions.find((p) => p.instrument.id === id)!;
    const { memberId } = position;
    const mine = holdingGains(raw, await listIncome(), position, asOf);
    const fy = fyOf(asOf);
    const slab = family.slabs[memberId];

    expect(mine.positions.find((p) => p.key === position.key)).toEqual(family.positions.find((p) => p.key === position.key));
    const theirYear = memberYearGains(family.positions, memberId, fy, slab.rate);
    expect(memberYearGains(mine.positions, memberId, fy, slab.rate)).toEqual(theirYear);
    expect(theirYear.rows.length > 0).toBe(asOf !== TODAY);
    expect(mine.slabs).toEqual({ [memberId]: slab });
    expect(mine.asOf).toBe(asOf);
  });
});
