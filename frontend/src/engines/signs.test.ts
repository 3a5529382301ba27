import { showsAmount, shownSign, signedNum, signedPct } from "./signs";

describe("shownSign", () => {
  it.each([
    ["a gain", 1200, "1,200", 1],
    ["a loss", -350, "350", -1],
    ["no figure written: the value decides", -0.2, undefined, -1],
    ["a loss under half a rupee, written as 0", -0.005, "0", 0],
    ["a return that rounds to 0.0%", -0.00001, "0.0%", 0],
    ["a return that rounds to −0.0%", -0.00001, "−0.0%", 0],
    ["a dash", 0.4, "—", 0],
    ["zero", 0, "0", 0],
    ["floating-point dust", -1e-12, undefined, 0],
    ["none", null, "—", 0],
    ["not a number", Number.NaN, undefined, 0],
    ["a small figure that still shows", -0.05, "₹0.05", -1],
  ])("%s", (_, value, text, sign) => {
    expect(shownSign(value, text)).toBe(sign);
  });
});

test.each([
  ["₹0", false],
  ["0.0% a year", false],
  ["−0.00%", false],
  ["₹1.2 L", true],
  ["0.5%", true],
])("%j shows an amount: %s", (text, shown) => expect(showsAmount(text)).toBe(shown));

test.each([
  [1200, "+1,200"],
  [-350, "−350"],
  [-0.005, "0"],
  [0.49, "0"],
  [-0.5, "−1"],
  [null, "—"],
])("signedNum(%j) is %j", (value, text) => expect(signedNum(value)).toBe(text));

test.each([
  [0.052, 1, "+5.2%"],
  [-0.025, 1, "−2.5%"],
  [0, 1, "0.0%"],
  [-0.00001, 1, "0.0%"],
  [0.00049, 1, "0.0%"],
  [-0.0004, 2, "−0.04%"],
  [0.12, 0, "+12%"],
  [null, 1, "—"],
])("signedPct(%j, %j) is %j", (value, decimals, text) => expect(signedPct(value, decimals)).toBe(text));
