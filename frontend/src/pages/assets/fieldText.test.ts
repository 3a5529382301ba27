import { describe, expect, it } from "vitest";
import { missingDateText } from "./fieldText";

describe("missingDateText", () => {
  it.each([
    ["Opened on", "Enter the date it was opened"],
    ["Matures on", "Enter the date it matures"],
    ["Bought on", "Enter the date it was bought"],
    ["Issued on", "Enter the date it was issued"],
    ["Balance on", "Enter the date of the balance"],
    ["First instalment on", "Enter the date of the first instalment"],
    ["First payout on", "Enter the date of the first payout"],
    ["Pension starts on (age 60)", "Enter the date the pension starts"],
    ["Policy started on", "Enter the date the policy started"],
  ])("%s → %s", (label, text) => {
    expect(missingDateText(label)).toBe(text);
  });
});
