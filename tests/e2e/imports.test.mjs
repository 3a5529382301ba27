// Statement imports in the real window: a password-protected CAS chosen through the file
// input, an NPS statement as CSV, and deposit lists as CSV and as an Excel workbook. Each is
// imported, then imported again to show that nothing is added twice.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makePdf } from "../../frontend/scripts/statement-pdfs.mjs";
import { launch, until, xq } from "./harness.mjs";
import { xlsx } from "./workbook.mjs";
import { appShown, createLedger, go, query, reload } from "./seed.mjs";

const PAN = "ABCPR1234K";
const field = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;

const CAS_LINES = [
  "Consolidated Account Statement",
  "01-Apr-2024 To 31-Mar-2025",
  "Email Id: asha@example.in",
  "A R RAO",
  `Folio No: 1234567 / 89 PAN: ${PAN} KYC: OK`,
  "Nominee 1: Vikram Rao",
  "B92Z-Alpha Bluechip Fund - Direct Plan - Growth - ISIN: INF846K01DP8 Registrar : KFINTECH",
  "Opening Unit Balance: 100.000",
  ["05-Apr-2024 Systematic Investment Purchase", "5,000.00 98.039 51.00 198.039"],
  "05-May-2024 Systematic Investment Purchase 5,000.00 96.154 52.00 294.193",
  "20-Jun-2024 Redemption (1,060.00) (20.000) 53.00 274.193",
  "Closing Unit Balance: 274.193 NAV on 31-Mar-2025: INR 55.1234 Total Cost Value: 14,000.00 Market Value on 31-Mar-2025: INR 15,114.51",
  "Folio No: 7654321 PAN: ABCPR1234K",
  "Beta Liquid Fund Regular Growth - ISIN: INF200K01XY2 Registrar : CAMS",
  "Opening Unit Balance: 10.000",
  "Closing Unit Balance: 10.000 NAV on 31-Mar-2025: INR 2,000.00 Cost Value: 18,000.00 Market Value on 31-Mar-2025: INR 20,000.00",
];

const NPS_CSV = [
  "NPS Transaction Statement for Tier I Account",
  "Statement for Tier I Account",
  "PRAN,110012345678",
  "Subscriber Name,Asha Rao",
  '"Value of your Holdings (Investments) as on March 31, 2025 (in Rs)",Total Contribution (in Rs),Total Withdrawal (in Rs),No of Contributions',
  '"Rs 2,12,345.67","2,00,000.00","0.00",2',
  "Particulars,Scheme wise Value (Rs),Total Units,NAV as on 31-Mar-2025",
  'NPS TRUST- A/C SBI PENSION FUNDS PRIVATE LIMITED SCHEME E - TIER I,"2,12,345.67","4,246.9134",50.0000',
  "Date,Particulars,Uploaded By,Employee Contribution,Employer Contribution,Total",
  '15-Apr-2024,By Contribution for April 2024,Employer,"5,000.00","5,000.00","10,000.00"',
  '15-May-2024,By Contribution for May 2024,Employer,"5,000.00","5,000.00","10,000.00"',
].join("\r\n");

const FD_CSV = [
  "Fixed deposits of Asha Rao",
  "FD No,Deposit Amount,ROI,Value Date,Maturity Date,Maturity Amount",
  '50300011112222,"1,00,000.00",7.10,01/04/2024,01/04/2025,"1,07,290.00"',
  '50300011113333,"50,000.00",6.60,15/06/2024,15/06/2026,"56,900.00"',
  '50300011114444,"25,000.00",25,15/06/2024,15/06/2025,""',
  'Grand Total,"1,75,000.00",,,,',
].join("\n");

describe("statement imports", () => {
  let app;
  let dir;
  const files = {};

  const choose = async (path) => {
    const input = await app.find("input[type=file][data-testid=statement-file]");
    await app.send("POST", `/element/${input}/value`, { text: path });
  };
  const backToPicker = async () => {
    await app.press("Import another");
    await app.waitText("Choose or drop a statement");
  };
  // Notes every busy line the page shows, however briefly.
  const watchProgress = () =>
    app.exec(`window.__progress = new Set();
      const note = () => document.querySelectorAll('[role=status]').forEach((s) => window.__progress.add(s.textContent.replace(/[0-9]+ \\/ [0-9]+/, "n / n").trim()));
      window.__progressObserver?.disconnect();
      window.__progressObserver = new MutationObserver(note);
      window.__progressObserver.observe(document.body, { subtree: true, childList: true, characterData: true });`);
  const progressSeen = () => app.exec("return [...window.__progress]");
  const count = async (sql, params = []) => (await query(app, sql, params))[0].n;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "brisvale-imports-"));
    const write = (name, data) => {
      const path = join(dir, name);
      writeFileSync(path, data);
      return path;
    };
    files.cas = write("cas_2024-25.pdf", makePdf(CAS_LINES, { password: PAN }));
    files.nps = write("nps_tier1_2024-25.csv", NPS_CSV);
    files.fdCsv = write("hdfc_fd_list.csv", FD_CSV);
    files.fdXlsx = write("deposits.xlsx", xlsx([
      ["State Bank of India"],
      ["Deposit Account", "Principal", "Rate of Interest", "Date of Deposit", "Due Date"],
      ["3999000111", "200000", "6.8", "2024-07-01", "2027-07-01"],
    ]));
    app = await launch({ market: true, size: { width: 1380, height: 900 } });
    // The scheme list knows the first fund by its ISIN, so only the second stays unpriced.
    app.market.setScheme({ code: "120465", name: "Alpha Bluechip Fund - Direct Plan - Growth", isinGrowth: "INF846K01DP8", isinReinv: null, nav: 55.5, date: "2025-04-01", category: "Equity Scheme - Large Cap Fund" });
    const { members } = await createLedger(app, {
      people: [
        { name: "Vikram Rao", relation: "Spouse" },
        { name: "Asha Rao", relation: "Self" },
      ],
    });
    await app.ok("db_execute", { sql: "UPDATE members SET pan = ? WHERE id = ?", params: [PAN, members[1].id] });
    await reload(app);
    await appShown(app);
    await go(app, "/import");
    await app.waitText("Choose or drop a statement");
    await app.shoot("import");
  });
  after(async () => {
    await app?.quit();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test("a protected CAS asks for its password, matches the member by PAN and imports once", async () => {
    await watchProgress();
    await choose(files.cas);
    await app.findX(field("PDF password"));
    await app.type(field("PDF password"), "wrong-one");
    await app.press("Open");
    await app.waitText("That password didn't open it. CAMS/KFintech use the password you set when requesting it; NSDL/CDSL use your PAN in capitals.");
    await app.type(field("PDF password"), PAN);
    await app.press("Open");
    await app.waitText("Import 2 holdings");
    const chosen = await app.exec(
      "const s = document.getElementById(document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.getAttribute('for')); return s.options[s.selectedIndex].text",
      `//label[normalize-space()='Import into']`,
    );
    assert.equal(chosen, "Asha Rao");
    const review = await app.bodyText();
    assert.match(review, /Alpha Bluechip Fund - Direct Plan - Growth/);
    assert.match(review, /statement starts mid-way/);
    await app.shoot("import-cas-review");
    await app.press("Import 2 holdings");
    const done = await app.waitText("Imported 2 holdings", 60000);
    assert.match(done, /5 new transactions/);
    assert.match(done, /Couldn't find a live price for: Beta Liquid Fund Regular Growth\. They use the statement value until you set a price\./);
    const [alpha] = await query(app, "SELECT amfi_code FROM instruments WHERE isin = 'INF846K01DP8'");
    assert.equal(alpha.amfi_code, "120465");
    await app.shoot("import-cas-result");
    const rows = await count("SELECT count(*) AS n FROM transactions WHERE source = 'cas'");
    assert.equal(rows, 5);
    assert.ok((await progressSeen()).some((t) => t.startsWith("Reading statement")), "reading was shown");
    assert.ok((await progressSeen()).some((t) => t.startsWith("Importing")), "importing was shown");

    await backToPicker();
    await choose(files.cas);
    await app.type(field("PDF password"), `${PAN}\uE007`);
    await app.waitText("Import 2 holdings");
    await app.press("Import 2 holdings");
    const again = await app.waitText("Imported 2 holdings", 60000);
    assert.match(again, /0 new transactions, 5 already in your ledger/);
    assert.equal(await count("SELECT count(*) AS n FROM transactions WHERE source = 'cas'"), rows);
    const units = await query(app, "SELECT round(SUM(units), 3) AS u FROM transactions t JOIN instruments i ON i.id = t.instrument_id WHERE i.isin = 'INF846K01DP8'");
    assert.equal(units[0].u, 274.193);
    await backToPicker();
  });

  test("an NPS CSV adds the account, and again adds no contribution", async () => {
    await choose(files.nps);
    await app.waitText("NPS · Protean · Tier I");
    await app.waitText("All new.");
    await app.shoot("import-nps-review");
    await app.press("Import statement");
    const done = await app.waitText("NPS account added");
    assert.match(done, /2 new contributions/);
    const read = async () => JSON.parse((await query(app, "SELECT data FROM assets WHERE type = 'nps'"))[0].data);
    assert.equal((await read()).contributions.length, 2);

    await backToPicker();
    await choose(files.nps);
    await app.waitText("All already imported.");
    await app.press("Import statement");
    const again = await app.waitText("NPS account updated");
    assert.doesNotMatch(again, /new contribution/);
    assert.equal(await count("SELECT count(*) AS n FROM assets WHERE type = 'nps'"), 1);
    assert.equal((await read()).contributions.length, 2);
    await backToPicker();
  });

  test("an FD list maps its usual headings, leaves out a 25% row, ignores the total, and imports once", async () => {
    await choose(files.fdCsv);
    await app.waitText("Fixed deposits");
    const review = await app.waitText("1 row left out");
    assert.match(review, /Row 5, a rate of 25% doesn't look right/);
    assert.doesNotMatch(review, /Grand Total/);
    assert.equal(await app.exec("return document.querySelector('details').open"), false, "every column was recognised");
    assert.equal(await app.exec("return document.querySelector('input[placeholder=\"e.g. HDFC Bank\"]').value"), "HDFC Bank");
    await app.shoot("import-fd-review");
    await app.press("Import 2 deposits");
    const done = await app.waitText("Fixed deposits imported");
    assert.match(done, /2 added\./);
    const fds = await query(app, "SELECT name, institution, json_extract(data, '$.principal') AS p, json_extract(data, '$.maturity') AS m FROM assets WHERE type = 'fd' ORDER BY id");
    assert.deepEqual(fds, [
      { name: "HDFC Bank FD 2222", institution: "HDFC Bank", p: 100000, m: "2025-04-01" },
      { name: "HDFC Bank FD 3333", institution: "HDFC Bank", p: 50000, m: "2026-06-15" },
    ]);

    await backToPicker();
    await choose(files.fdCsv);
    const again = await app.waitText("Already in the ledger");
    assert.equal((again.match(/Already in the ledger/g) ?? []).length, 2);
    await app.waitText("Import 0 deposits");
    await app.press("Cancel");
  });

  test("an Excel FD list is read by the spreadsheet reader", async () => {
    await choose(files.fdXlsx);
    const review = await app.waitText("Import 1 deposit");
    assert.match(review, /3999000111/);
    assert.equal(await app.exec("return document.querySelector('input[placeholder=\"e.g. HDFC Bank\"]').value"), "State Bank of India");
    await app.press("Import 1 deposit");
    await app.waitText("1 added.");
    const [fd] = await query(app, "SELECT name, json_extract(data, '$.start') AS s FROM assets WHERE type = 'fd' AND institution = 'State Bank of India'");
    assert.deepEqual(fd, { name: "State Bank of India FD 0111", s: "2024-07-01" });
    await backToPicker();
    await until("the previous imports", async () => ((await app.bodyText()).includes("Previous imports") ? true : null));
    await app.shoot("import-history");
  });
});
