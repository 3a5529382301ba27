import { ageOn, familyCounts, maskPan, memberFigures, nomineeNotice, panInput, panValid } from "./members";
import type { PortfolioModel } from "./portfolio";

describe("PAN", () => {
  test.each([
    ["ABCDE1234F", true],
    ["abcde1234f", false],
    ["ABCDE1234", false],
    ["ABCD01234F", false],
    ["ABCDE12345", false],
    ["ABCDE1234FG", false],
    ["", false],
  ])("%j is valid: %s", (pan, ok) => expect(panValid(pan)).toBe(ok));

  test.each([
    ["abcde1234f", "ABCDE1234F"],
    ["abcde1234fgh", "ABCDE1234F"],
    ["", ""],
  ])("typing %j keeps %j", (typed, kept) => expect(panInput(typed)).toBe(kept));

  test("masking shows two letters, five dots and the last three", () => {
    expect(maskPan("ABCDE1234F")).toBe("AB•••••34F");
  });
});

describe("age by the calendar", () => {
  test.each([
    ["2008-12-16", "2026-12-16", 18],
    ["2008-12-17", "2026-12-16", 17],
    ["2008-12-15", "2026-12-16", 18],
    ["1966-12-16", "2026-12-16", 60],
    ["1966-12-17", "2026-12-16", 59],
    ["2008-02-29", "2026-02-28", 17],
    ["2008-02-29", "2026-03-01", 18],
    ["2008-02-29", "2028-02-29", 20],
    ["2027-01-01", "2026-12-16", null],
    [null, "2026-12-16", null],
    ["", "2026-12-16", null],
  ])("born %s, on %s: %s", (dob, today, age) => expect(ageOn(dob, today)).toBe(age));
});

describe("members' figures", () => {
  const members = [
    { id: 1, name: "Asha Rao", dob: "1960-01-01", residency: "resident" },
    { id: 2, name: "Vikram Rao", dob: "2010-06-01", residency: "nri" },
    { id: 3, name: "Meera Rao", dob: null, residency: "resident" },
  ];
  const asset = (id: number, member_id: number, type: string, nominee: string | null) => ({ id, member_id, type, name: type, institution: null, currency: "INR", data: {}, nominee, is_closed: 0 });
  const model = {
    positions: [
      { memberId: 1, closed: false, value: 500 },
      { memberId: 1, closed: true, value: 0 },
    ],
    manual: [
      { asset: asset(1, 1, "fd", " "), data: {}, value: 1000, liability: false },
      { asset: asset(2, 1, "fd", "Meera"), data: {}, value: 200, liability: false },
      { asset: asset(3, 2, "loan", null), data: {}, value: 3000, liability: true },
      { asset: asset(4, 2, "term", null), data: { sum_assured: "1,00,00,000" }, value: 0, liability: false },
    ],
    byMember: [
      { member: { id: 1 }, net: 1700, pct: 1 },
      { member: { id: 2 }, net: -3000, pct: 0 },
    ],
  } as unknown as PortfolioModel;

  test("holdings, loans, cover, gaps and a negative net worth counting 0 in the share", () => {
    const rows = memberFigures(members, model, "2026-12-16");
    expect(rows.map((r) => [r.member.id, r.net, r.holdings, r.loans, r.lifeCover, r.missingNominees.map((m) => m.asset.id), r.age, r.share])).toEqual([
      [1, 1700, 3, 0, 0, [1], 66, 1],
      [2, -3000, 2, 3000, 10_000_000, [4], 16, 0],
      [3, 0, 0, 0, 0, [], null, 0],
    ]);
    expect(familyCounts(rows)).toEqual({ seniors: 1, minors: 1, nonResidents: 1 });
  });

  test.each([
    [1, "1 holding has no nominee set"],
    [3, "3 holdings have no nominee set"],
  ])("%i missing: %s", (n, t) => expect(nomineeNotice(n)).toBe(t));
});
