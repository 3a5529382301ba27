import { fundDisplayName } from "./displayNames";

describe("fundDisplayName", () => {
  it.each([
    ["Example Equity Fund - Direct Plan - Growth", "Example Equity Fund · Direct"],
    ["Example Equity Fund - Direct Plan - Growth Option", "Example Equity Fund · Direct"],
    ["Example Fund-Direct-Growth", "Example Fund · Direct"],
    ["Example Fund - DIRECT PLAN - IDCW", "Example Fund · Direct IDCW"],
    ["Example Fund - Regular Plan - Growth", "Example Fund - Regular Plan"],
    ["Example Fund Growth", "Example Fund"],
    ["Example  Growth   Opportunities Fund", "Example Growth Opportunities Fund"],
    ["Example Directional Fund - Growth", "Example Directional Fund"],
    ["Example HighGrowth", "Example HighGrowth"],
    ["  Reliance   Industries  ", "Reliance Industries"],
    ["", ""],
  ])("%j → %j", (name, shown) => {
    expect(fundDisplayName(name)).toBe(shown);
  });

  it("changes only the first Direct", () => {
    expect(fundDisplayName("A - Direct - B - Direct - Growth")).toBe("A · Direct B - Direct");
  });
});
