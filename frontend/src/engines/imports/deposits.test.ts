import {
  depositData,
  depositDate,
  findHeadingRow,
  guessBank,
  hdfcFdRows,
  isHdfcFdSummary,
  mapHeadings,
  planDeposit,
  readDepositList,
  readDeposits,
  type DepositRow,
} from "./deposits";

describe("headings", () => {
  it.each([
    [
      ["FD No", "Deposit Amount", "ROI", "Value Date", "Maturity Date", "Maturity Amount"],
      { account_no: 0, principal: 1, rate: 2, start: 3, maturity: 4, maturity_value: 5 },
    ],
    [
      ["Account No.", "Name", "CCY", "Principal Amount", "Maturity Amount", "Maturity Date", "Rate of Interest", "Deposit Start Date"],
      { account_no: 0, holder: 1, principal: 3, maturity_value: 4, maturity: 5, rate: 6, start: 7 },
    ],
    // The maturity amount is never the principal, the interest amount never the rate.
    [["Maturity Amount", "Interest Amount", "Amount", "Int. % p.a.", "Opened On", "Matures On"], { maturity_value: 0, principal: 2, rate: 3, start: 4, maturity: 5 }],
    [["Receipt Number", "Depositor Name", "Amount (INR)", "Interest %", "Date of Deposit", "Due Date"], { account_no: 0, holder: 1, principal: 2, rate: 3, start: 4, maturity: 5 }],
    [["", "Sl", "Remarks"], {}],
  ])("%j", (cells, want) => expect(mapHeadings(cells)).toEqual(want));

  it("finds the heading row under a bank's title lines", () => {
    const rows = [["HDFC Bank Ltd"], ["Customer: Asha"], ["FD No", "Deposit Amount", "ROI", "Value Date", "Maturity Date"], ["1", "2", "3"]];
    expect(findHeadingRow(rows)).toMatchObject({ headerRow: 2, mapping: { account_no: 0, principal: 1, rate: 2, start: 3, maturity: 4 } });
    expect(findHeadingRow([["Date", "Narration", "Amount"]])).toBeNull();
  });

  it.each([
    [[["Statement from ICICI Bank"]], 1, "x.csv", "ICICI Bank"],
    [[["nothing here"]], 1, "SBI_fd_list.xlsx", "State Bank of India"],
    [[["Punjab National Bank"], ["sbi"]], 2, "a.csv", "State Bank of India"],
    [[["Yes Bank"]], 0, "deposits.csv", ""],
    [[["Taxis and more"]], 1, "deposits.csv", ""],
  ])("bank of %j", (rows, at, file, bank) => expect(guessBank(rows, at, file)).toBe(bank));
});

describe("reading deposits", () => {
  it.each([
    ["2025-03-05", "2025-03-05"],
    ["05/03/2025", "2025-03-05"],
    ["5.3.25", "2025-03-05"],
    ["05-Mar-2025 10:30:00 AM", "2025-03-05"],
    ["5 March 2025", "2025-03-05"],
    ["05 Mar, 25", "2025-03-05"],
    ["March 5, 2025", "2025-03-05"],
    ["31/02/2025", null],
    ["soon", null],
  ])("date %j", (t, d) => expect(depositDate(t)).toBe(d));

  const rows = [
    ["FD No", "Deposit Amount", "ROI", "Value Date", "Maturity Date", "Maturity Amount", "Name"],
    ["501 234", "₹1,00,000.00 Cr", "7.1%", "01/04/2024", "01/04/2025", "1,07,290", "Asha Rao (Primary),"],
    ["", "", "", "", "", "", ""],
    ["502", "50,000", "25", "01/04/2024", "01/04/2025", "", ""],
    ["503", "50,000", "7", "01/04/2025", "01/04/2024", "", ""],
    ["504", "Rs. 0", "7", "01/04/2024", "01/04/2025", "", ""],
    ["505", "50,000", "", "01/04/2024", "01/04/2025", "", ""],
    ["506", "50,000", "7", "", "01/04/2025", "", ""],
    ["Grand Total", "2,50,000", "", "", "", "", ""],
    ["Total of deposits", "", "", "", "01/04/2025", "", ""],
    ["note: rates are yearly", "", "", "", "", "", ""],
  ];

  it("reads good rows and gives every other row its reason", () => {
    const read = readDeposits(rows, 0, mapHeadings(rows[0]));
    expect(read.rows).toEqual([
      { line: 1, account_no: "501 234", principal: 100000, rate: 7.1, start: "2024-04-01", maturity: "2025-04-01", maturity_value: 107290, holder: "Asha Rao" },
    ]);
    expect(read.skipped.map((s) => [s.line, s.why])).toEqual([
      [3, "a rate of 25% doesn't look right"],
      [4, "matures before it opens"],
      [5, "no amount"],
      [6, "no interest rate"],
      [7, "no opening date"],
      [9, "no amount"],
    ]);
    expect(read.skipped[0].text).toBe("502 · 50,000 · 25 · 01/04/2024 · 01/04/2025");
  });

  it("reads nothing while a required column is missing", () => {
    expect(readDeposits(rows, 0, { principal: 1, maturity: 4 })).toEqual({ rows: [], skipped: [], missing: ["rate", "start"] });
  });
});

describe("planning against the ledger", () => {
  const fd = (id: number, data: object, closed = 0) => ({ id, is_closed: closed, data: JSON.stringify(data) });
  const fds = [
    fd(1, { account_no: "501-234", principal: 100000, rate: 7.1, start: "2024-04-01", maturity: "2025-04-01", history: [{ start: "2023-04-01" }] }),
    fd(2, { account_no: "777", principal: 5000, rate: 7, start: "2024-01-01", maturity: "2025-01-01" }, 1),
    fd(3, { principal: 20000, rate: 6.5, start: "2024-06-01", maturity: "2025-06-01" }),
  ];
  const row = (over: Partial<DepositRow>): DepositRow => ({
    line: 1,
    account_no: "501 234",
    principal: 100000,
    rate: 7.1,
    start: "2024-04-01",
    maturity: "2025-04-01",
    ...over,
  });

  it.each([
    ["unknown account", { account_no: "999" }, "new", null, ""],
    ["same term", {}, "same", 1, ""],
    ["same start, new rate", { rate: 7.25 }, "update", 1, "Same deposit, different details"],
    ["starts on the maturity", { start: "2025-04-01", maturity: "2026-04-01" }, "renewal", 1, ""],
    ["an earlier recorded term", { start: "2023-04-01", maturity: "2024-04-01" }, "same", 1, "An earlier term, already recorded"],
    ["an older unknown term", { start: "2022-04-01", maturity: "2023-04-01" }, "conflict", 1, "Older than the term in the ledger"],
    ["overlapping term", { start: "2024-10-01", maturity: "2025-10-01" }, "conflict", 1, "Starts before the term in the ledger matures"],
    ["closed FD", { account_no: "777" }, "conflict", 2, "This FD is closed in the ledger"],
    ["no number: same dates and amount", { account_no: null, principal: 20000.5, rate: 6.5, start: "2024-06-01", maturity: "2025-06-01" }, "same", 3, ""],
  ])("%s", (_, over, kind, id, why) => {
    const plan = planDeposit(fds, row(over));
    expect([plan.kind, plan.asset?.id ?? null, plan.why]).toEqual([kind, id, why]);
  });

  // Found by number or by term in one lookup, the first FD in the list still wins, as it did
  // when the list was searched from the top for every row.
  it.each([
    ["two FDs with one number", [fd(5, { account_no: "501234" }), fd(6, { account_no: "501-234" })], {}, 5],
    ["a number never matches by term", [fd(5, { principal: 100000, start: "2024-04-01", maturity: "2025-04-01" })], { account_no: "999" }, null],
    [
      "by term, the first within a rupee",
      [
        fd(5, { principal: 100005, start: "2024-04-01", maturity: "2025-04-01" }),
        fd(6, { account_no: "12", principal: 100000.5, start: "2024-04-01", maturity: "2025-04-01" }),
        fd(7, { principal: 100000, start: "2024-04-01", maturity: "2025-04-01" }),
      ],
      { account_no: null },
      6,
    ],
    ["an FD without a number is no match for one", [fd(5, { start: "2024-04-01" })], {}, null],
  ])("%s", (_, list, over, id) => expect(planDeposit(list, row(over)).asset?.id ?? null).toBe(id));

  it("keeps the old term in the history on renewal", () => {
    const old = { account_no: "501", principal: 100000, rate: 7.1, start: "2024-04-01", maturity: "2025-04-01", compounding: "quarterly", payout: "cumulative", tds: "yes" };
    const next = depositData(old, row({ principal: 107290, rate: 7.25, start: "2025-04-01", maturity: "2026-04-01" }), "renewal");
    expect(next).toMatchObject({ principal: 107290, rate: 7.25, start: "2025-04-01", maturity: "2026-04-01", tds: "yes" });
    expect(next.history).toEqual([
      { principal: 100000, rate: 7.1, start: "2024-04-01", maturity: "2025-04-01", compounding: "quarterly", payout: "cumulative", payout_freq: undefined, renewed_on: "2025-04-01" },
    ]);
  });

  it.each([
    [107290, "cumulative"],
    [100000.5, "payout"],
    [undefined, "cumulative"],
  ])("a new FD maturing at %s is %s", (mv, payout) =>
    expect(depositData({}, row({ maturity_value: mv }), "new")).toEqual({
      account_no: "501 234",
      principal: 100000,
      rate: 7.1,
      start: "2024-04-01",
      maturity: "2025-04-01",
      compounding: "quarterly",
      payout,
    }),
  );
});

describe("HDFC Bank's PDF summary", () => {
  const lines = [
    "HDFC BANK",
    "Fixed Deposit Summary",
    "Name : ASHA RAO",
    "Sr. Account No. Branch Name CCY Principal Maturity Maturity Rate of Deposit",
    "Amount Amount Date Interest Date",
    "1 50300012345678 PUNE - BANER ROAD INR 1,00,000.00 1,07,186.00 15 Mar 7.10 15 Mar",
    "2026 2025",
    "2 50300012345679 PUNE INR 50,000.00 50,000.00 01 Jun 6.60 01 Jun",
    "2025 2024",
    "3 broken line",
  ];

  it("reads each deposit under plain headings, the bank first", () => {
    expect(isHdfcFdSummary(lines)).toBe(true);
    expect(isHdfcFdSummary(lines.slice(2))).toBe(false);
    const rows = hdfcFdRows(lines);
    expect(rows.slice(2)).toEqual([
      ["50300012345678", "ASHA RAO", "INR", "1,00,000.00", "1,07,186.00", "15 Mar 2026", "7.10", "15 Mar 2025"],
      ["50300012345679", "ASHA RAO", "INR", "50,000.00", "50,000.00", "01 Jun 2025", "6.60", "01 Jun 2024"],
    ]);
    const head = findHeadingRow(rows)!;
    expect(guessBank(rows, head.headerRow, "statement.pdf")).toBe("HDFC Bank");
    expect(readDeposits(rows, head.headerRow, head.mapping).rows.map((r) => [r.principal, r.rate, r.start, r.maturity, r.holder])).toEqual([
      [100000, 7.1, "2025-03-15", "2026-03-15", "ASHA RAO"],
      [50000, 6.6, "2024-06-01", "2025-06-01", "ASHA RAO"],
    ]);
  });
});

describe("a long list read in slices", () => {
  const heading = ["FD No", "Deposit Amount", "ROI", "Value Date", "Maturity Date"];
  const rows = [heading, ...Array.from({ length: 5000 }, (_, i) => [String(i % 7 === 0 ? "" : 9000 + i), String(1000 + i), i % 11 === 0 ? "30" : "7", "01/04/2024", "01/04/2025"])];
  const mapping = findHeadingRow(rows)!.mapping;
  const fds = [{ id: 1, is_closed: 0, data: JSON.stringify({ account_no: "9001", principal: 1001, rate: 7, start: "2024-04-01", maturity: "2025-04-01" }) }];

  it("reads and plans as the whole list at once would, telling how far it got", async () => {
    const seen: Array<[number, number]> = [];
    const got = (await readDepositList(rows, 0, mapping, fds, { onProgress: (done, total) => seen.push([done, total]) }))!;
    const whole = readDeposits(rows, 0, mapping);
    expect(got.read).toEqual(whole);
    expect(got.plans).toEqual(whole.rows.map((row) => ({ row, plan: planDeposit(fds, row) })));
    expect(got.plans.filter((p) => p.plan.kind === "same").map((p) => p.row.account_no)).toEqual(["9001"]);
    expect(got.mapping).toBe(mapping);
    expect(got.importable).toEqual(new Set(got.plans.filter((p) => p.plan.kind === "new").map((p) => p.row.line)));
    expect(got.importable.size).toBe(whole.rows.length - 1);
    expect(got.total).toBe(whole.rows.reduce((s, r) => s + r.principal, 0));
    expect(seen.length).toBeGreaterThan(1);
    expect(seen.at(-1)).toEqual([5000, 5000]);
    expect(seen.every(([done], i) => i === 0 || done >= seen[i - 1][0])).toBe(true);
  });

  it("stops, answering nothing, once a newer reading takes its place", async () => {
    let asked = 0;
    expect(await readDepositList(rows, 0, mapping, fds, { live: () => ++asked < 3 })).toBeNull();
    expect(asked).toBe(3);
  });
});
