import { accountNumber, blankSections, loanEmi, memberBalances, toNumber } from "./familyReport";
import type { PortfolioModel } from "./portfolio";

test.each([
  [{ account_no: " 0012345 ", policy_no: "P1" }, "0012345"],
  [{ account_no: "", policy_no: "LIC-77" }, "LIC-77"],
  [{ uan: 100200300400 }, "UAN 100200300400"],
  [{ account_no: "  ", pran: "110022003300" }, "PRAN 110022003300"],
  [{ uan: "", pran: null }, null],
  [{}, null],
])("the account number of %j is %j", (data, expected) => expect(accountNumber(data)).toBe(expected));

test.each([
  [1234.5, 1234.5],
  ["12,34,567.5", 1234567.5],
  ["", 0],
  ["abc", 0],
  [null, 0],
  [Number.NaN, 0],
])("reading %j gives %j", (v, n) => expect(toNumber(v)).toBe(n));

test.each([
  [{ emi: "25,000", principal: 1_000_000, rate: 9, months: 240 }, 25_000],
  [{ principal: 1_000_000, rate: 9, months: 240 }, 8997],
  [{ principal: 120_000, rate: 0, months: 12 }, 10_000],
  [{ principal: 120_000, rate: 9, months: 0 }, 0],
  [{}, 0],
])("the EMI of %j rounds to %j", (data, emi) => expect(Math.round(loanEmi(data))).toBe(emi));

test("members with nothing are left out of the balances", () => {
  const model = {
    positions: [{ memberId: 1, closed: false, value: 100 }],
    manual: [
      { asset: { member_id: 1 }, value: 50, liability: false },
      { asset: { member_id: 2 }, value: 70, liability: true },
      { asset: { member_id: null }, value: 999, liability: false },
    ],
  } as unknown as PortfolioModel;
  const members = [
    { id: 1, name: "Asha" },
    { id: 2, name: "Vikram" },
    { id: 3, name: "Meera" },
  ];
  expect(memberBalances(model, members)).toEqual([
    { id: 1, name: "Asha", owns: 150, owes: 0 },
    { id: 2, name: "Vikram", owns: 0, owes: 70 },
  ]);
});

test("blank sections are the ones with only spaces", () => {
  expect(blankSections([{ title: "A", body: " \n" }, { title: "B", body: "x" }])).toEqual(["A"]);
});
