import { isNpsStatement, longDate, memberByName, NPS_ERRORS, npsMemberFor, npsTargetAsset, parseCsv, parseNpsPdf, parseNpsRows, rupeeAmount } from "./nps";
import { NPS_CSV, NPS_PDF_LINES } from "./testLines";

describe("CSV reader", () => {
  it.each([
    ["a,b\nc,d", [["a", "b"], ["c", "d"]]],
    ['"x, y", "say ""hi"""\r\nz', [["x, y", 'say "hi"'], ["z"]]],
    ['"two\nlines",b\r', [["two\nlines", "b"]]],
    ["last,line", [["last", "line"]]],
    ["a,\n", [["a", ""]]],
  ])("%j", (text, rows) => expect(parseCsv(text)).toEqual(rows));
});

describe("NPS text helpers", () => {
  it.each([
    ["Rs. 1,234.50", 1234.5],
    ["₹ (50.00)", -50],
    ["INR 12", 12],
    ["", 0],
    ["n/a", 0],
  ])("rupees %j", (t, n) => expect(rupeeAmount(t)).toBe(n));

  it.each([
    ["as on March 31, 2025 (in Rs)", "2025-03-31"],
    ["from april 1 2024", "2024-04-01"],
    ["February 30, 2025", null],
    ["31-Mar-2025", null],
  ])("long date %j", (t, d) => expect(longDate(t)).toBe(d));

  it("recognises a statement only with its title and the capital word PRAN", () => {
    expect(isNpsStatement("NPS Transaction Statement ... PRAN 1")).toBe(true);
    expect(isNpsStatement("nps transaction statement ... pran 1")).toBe(false);
  });
});

describe("NPS statements", () => {
  const csv = parseNpsRows(parseCsv(NPS_CSV), "csv");
  const pdf = parseNpsPdf(NPS_PDF_LINES);

  it.each([
    ["csv", csv],
    ["pdf", pdf],
  ])("%s: summary, schemes and contributions", (_, s) => {
    expect(s).toMatchObject({
      pran: "110012345678",
      tier: "I",
      period: { to: "2025-03-31" },
      value: 512345.67,
      totalContribution: 400000,
      totalWithdrawal: 0,
      charges: 1234.56,
      contributionsCount: 3,
      xirr: 0.1025,
      schemeChoice: "Active Choice",
      navDate: "2025-03-31",
      warnings: [],
    });
    expect(s.schemes.map((x) => [x.assetClass, x.pfm, x.value, x.units, x.nav])).toEqual([
      ["E", "SBI PENSION FUNDS PRIVATE LIMITED", 300000, 6000, 50],
      ["C", "SBI PENSION FUNDS PRIVATE LIMITED", 112345.67, 4000, 28.0864],
      ["G", "SBI PENSION FUNDS PRIVATE LIMITED", 100000, 3000, 33.3333],
    ]);
    expect(s.contributions.map((c) => [c.date, c.employee, c.employer, c.total])).toEqual([
      ["2024-04-15", 5000, 5000, 10000],
      ["2024-05-15", 5000, 5000, 10000],
      ["2024-05-15", 5000, 5000, 10000],
    ]);
  });

  it("reads each format's own details", () => {
    expect(csv.period.from).toBe("2024-04-01");
    expect(pdf.period.from).toBe("2024-04-01");
    expect(csv.name).toBe("Asha  Rao");
    expect(pdf.name).toBe("Asha Rao");
    expect(pdf.contributions.map((c) => [c.particulars, c.uploadedBy])).toEqual([
      ["By Voluntary Contribution", "Employer"],
      ["By Voluntary Contribution", "eNPS"],
      ["By Voluntary Contribution", "eNPS"],
    ]);
  });

  it("keys contributions on day, amounts and occurrence, so the PDF and CSV of a year agree", () => {
    expect(csv.contributions[0].particulars).not.toBe(pdf.contributions[0].particulars);
    expect(pdf.contributions.map((c) => c.ref)).toEqual(csv.contributions.map((c) => c.ref));
    expect(new Set(csv.contributions.map((c) => c.ref)).size).toBe(3);
  });

  it.each([
    [
      "csv",
      () =>
        parseNpsRows(
          parseCsv(
            NPS_CSV.replace(
              "Employer Contribution,Total\r\n",
              'Employer Contribution,Total\r\n01-Apr-2024,Opening Balance,,"0.00","0.00","0.00"\r\n',
            ).replace("\r\nTransaction Details", '\r\n31-Mar-2025,Closing Balance,,,,"4,00,000.00"\r\nTransaction Details'),
          ),
          "csv",
        ),
    ],
    [
      "pdf",
      () =>
        parseNpsPdf(
          NPS_PDF_LINES.flatMap((l) =>
            l === "By Voluntary" ? ["01-Apr-2024 Opening Balance 0.00 0.00 0.00", l] : l === "Transaction Details" ? ["31-Mar-2025 Closing Balance 0.00 0.00 4,00,000.00", l] : [l],
          ),
        ),
    ],
  ])("%s: dated opening and closing balances are no contributions", (_, read) => {
    const s = read();
    expect(s.contributions.map((c) => [c.date, c.total])).toEqual([
      ["2024-04-15", 10000],
      ["2024-05-15", 10000],
      ["2024-05-15", 10000],
    ]);
    expect(s.warnings).toEqual([]);
  });

  it("warns when the schemes disagree with the summary", () => {
    const off = NPS_CSV.replace('"3,00,000.00"', '"2,00,000.00"');
    expect(parseNpsRows(parseCsv(off), "csv").warnings).toEqual([
      "The schemes add up to ₹4,12,346, not the ₹5,12,346 in the summary. The summary is used.",
    ]);
  });

  it("reads the tier of a tier II statement", () => {
    expect(parseNpsRows(parseCsv(NPS_CSV.replace(/Tier I Account/g, "Tier II Account")), "sheet").tier).toBe("II");
    expect(parseNpsPdf(NPS_PDF_LINES.map((l) => l.replace("Tier I Account", "Tier II Account"))).tier).toBe("II");
  });

  it.each([
    ["not a statement", "Hello,World", NPS_ERRORS.notNps],
    ["no PRAN", NPS_CSV.replace("PRAN,110012345678", "PRAN,123"), NPS_ERRORS.noPran],
    ["no summary", NPS_CSV.replace('"Value of your Holdings', '"Worth'), NPS_ERRORS.noSummaryRows],
    ["no date", NPS_CSV.replace("as on March 31, 2025", "as on today"), NPS_ERRORS.noDate],
    ["no figures", NPS_CSV.replace('"Rs 5,12,345.67"', '"5,12,345.67"'), NPS_ERRORS.noFigures],
  ])("rows: %s", (_, text, message) => expect(() => parseNpsRows(parseCsv(text), "csv")).toThrow(message));

  it.each([
    ["no PRAN", NPS_PDF_LINES.map((l) => l.replace("110012345678", "1100")), NPS_ERRORS.noPran],
    ["no summary", NPS_PDF_LINES.filter((l) => !l.startsWith("₹")), NPS_ERRORS.noSummaryPdf],
  ])("pdf: %s", (_, lines, message) => expect(() => parseNpsPdf(lines)).toThrow(message));
});

describe("which account and member", () => {
  const nps = (id: number, member: number | null, data: object, closed = 0) => ({ id, member_id: member, is_closed: closed, data: JSON.stringify(data), type: "nps" });
  const assets = [
    nps(1, 1, { pran: "1100 1234 5678", tier: "I" }),
    nps(2, 1, { pran: "110012345678", tier: "II" }),
    nps(3, 2, {}),
    nps(4, 2, { pran: "999999999999" }, 1),
  ];

  it.each([
    ["tier I by PRAN", { pran: "110012345678", tier: "I" as const }, 1, 1],
    ["tier II never lands in tier I", { pran: "110012345678", tier: "II" as const }, 1, 2],
    ["the member's one account without a PRAN", { pran: "222222222222", tier: "I" as const }, 2, 3],
    ["nothing fits", { pran: "222222222222", tier: "II" as const }, 2, null],
    ["a closed account never", { pran: "999999999999", tier: "I" as const }, 1, null],
  ])("%s", (_, s, member, want) => expect(npsTargetAsset(assets, s, member)?.id ?? null).toBe(want));

  const members = [
    { id: 1, name: "Asha Rao" },
    { id: 2, name: "Ravi Kumar Menon" },
  ];
  it.each([
    ["by PRAN on record", { pran: "110012345678", name: "Someone" }, 1],
    ["by name, spacing and case aside", { pran: "0", name: "  asha   RAO " }, 1],
    ["by first and last name", { pran: "0", name: "Ravi K Menon" }, 2],
    ["no one", { pran: "0", name: "Mira" }, null],
  ])("member %s", (_, s, want) => expect(npsMemberFor(members, assets, s)).toBe(want));

  it("needs a name to match by name", () => expect(memberByName(members, null)).toBeNull());
});
