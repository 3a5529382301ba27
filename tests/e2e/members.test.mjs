// The family's members, the documents vault, the emergency letter and the printed family report,
// driven in the real window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { artifacts, launch, until, xq } from "./harness.mjs";
import { addAsset, addShare, createLedger, go, insert, query } from "./seed.mjs";

const work = mkdtempSync(join(tmpdir(), "brisvale-members-"));
const paper = join(work, "Passport scan.pdf");
const copy = join(work, "exported copy.pdf");
const report = join(work, "family report.pdf");
const PAPER_BYTES = Buffer.from("%PDF-1.4\n% a passport scan stands in here\n%%EOF\n");
writeFileSync(paper, PAPER_BYTES);
// The file dialogs answer in this order: add, save a copy, add then cancel, print.
const script = join(work, "dialogs.json");
writeFileSync(script, JSON.stringify([paper, copy, paper, report]));

const field = (label) => `//*[@id=string(//label[normalize-space()=${xq(label)}]/@for)]`;
// Optional fields carry " (optional)" after their label.
const optionalField = (label) => `//*[@id=string(//label[starts-with(normalize-space(), ${xq(label + " (")})]/@for)]`;
// The letter's sections in their order on the page.
const section = (n) => `(//textarea)[${n}]`;
const inDialog = (title, xpath) => `//*[@role='dialog'][.//h2[normalize-space()=${xq(title)}]]${xpath}`;
const dialogButton = (title, text) => inDialog(title, `//button[normalize-space()=${xq(text)}]`);

describe("members, documents and the family report", () => {
  let app;
  let members;
  const blobs = () => (existsSync(join(app.dataDir, "docs")) ? readdirSync(join(app.dataDir, "docs")) : []);

  before(async () => {
    app = await launch({ env: { BRISVALE_DIALOG_SCRIPT: script } });
    ({ members } = await createLedger(app));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test("a member with a lower-case PAN is kept in capitals and shown masked; a malformed PAN is refused", async () => {
    await go(app, "/members");
    await app.waitText("Everyone whose money you track.");
    await app.press("Add member");
    await app.type(field("Full name"), "Meera Rao");
    await app.type(optionalField("PAN"), "abcde1234f");
    await app.click(await app.findX(dialogButton("Add family member", "Add member")));
    await app.waitText("AB•••••34F");
    const [meera] = await query(app, "SELECT pan, relation, residency FROM members WHERE name = 'Meera Rao'");
    assert.deepEqual(meera, { pan: "ABCDE1234F", relation: "Spouse", residency: "resident" });

    await app.press("Add member");
    await app.type(field("Full name"), "Kiran Rao");
    await app.type(optionalField("PAN"), "ABCDE123");
    await app.click(await app.findX(dialogButton("Add family member", "Add member")));
    await app.waitText("PAN looks wrong (format ABCDE1234F)");
    await app.shoot("members-form");
    await app.click(await app.findX(dialogButton("Add family member", "Cancel")));
    const [{ n }] = await query(app, "SELECT count(*) AS n FROM members WHERE name = 'Kiran Rao'");
    assert.equal(n, 0);
  });

  test("a document is stored encrypted, opened, saved as a copy and deleted; add-then-cancel leaves no file", async () => {
    await go(app, "/vault");
    await app.waitText("Nothing stored here yet");
    await app.press("Add document");
    const title = await app.findX(field("Title"));
    assert.equal(await app.exec("return arguments[0].value", { "element-6066-11e4-a52e-4f735466cecf": title }), "Passport scan");
    await app.exec(
      "const s = arguments[0]; s.value = 'Identity'; s.dispatchEvent(new Event('change', { bubbles: true }))",
      { "element-6066-11e4-a52e-4f735466cecf": await app.findX(field("Category")) },
    );
    await app.click(await app.findX(dialogButton("Add document", "Add document")));
    await app.waitText("Document encrypted and saved");
    const [doc] = await query(app, "SELECT title, category, file_name, size, blob_id FROM documents");
    assert.deepEqual({ ...doc, blob_id: undefined }, { title: "Passport scan", category: "Identity", file_name: "Passport scan.pdf", size: PAPER_BYTES.length, blob_id: undefined });
    assert.deepEqual(blobs(), [`${doc.blob_id}.bin`]);
    assert.notDeepEqual(readFileSync(join(app.dataDir, "docs", `${doc.blob_id}.bin`)).subarray(24, 24 + 8), PAPER_BYTES.subarray(0, 8));
    await app.shoot("vault");

    // Open decrypts a private copy for the default application.
    await app.press("Open");
    const opened = await until("the decrypted copy", () => {
      const tmp = join(app.dataDir, "tmp");
      if (!existsSync(tmp)) return null;
      for (const d of readdirSync(tmp)) {
        const f = join(tmp, d, "Passport scan.pdf");
        if (existsSync(f) && statSync(f).size === PAPER_BYTES.length) return f;
      }
      return null;
    });
    assert.deepEqual(readFileSync(opened), PAPER_BYTES);

    await app.press("Save a copy");
    await app.waitText("Decrypted copy saved");
    assert.deepEqual(readFileSync(copy), PAPER_BYTES);

    await app.press("Delete");
    await app.click(await app.findX(dialogButton("Delete Passport scan?", "Delete")));
    await app.waitText("Passport scan deleted");
    assert.deepEqual(await query(app, "SELECT id FROM documents"), []);
    await until("the encrypted file removed", () => blobs().length === 0);

    await app.press("Add document");
    await app.findX(field("Title"));
    assert.equal(blobs().length, 1);
    await app.click(await app.findX(dialogButton("Add document", "Cancel")));
    await until("the abandoned file removed", () => blobs().length === 0);
    assert.deepEqual(await query(app, "SELECT id FROM documents"), []);
  });

  test("the letter saves on leaving a section and prints as the family report", async () => {
    const [asha, vikram] = members;
    await addShare(app, { member: asha.id, name: "Infosys Ltd - Equity Shares", symbol: "INFY.NS", units: 10, price: 1500 });
    await addAsset(app, {
      member: asha.id,
      type: "fd",
      name: "HDFC FD",
      institution: "HDFC Bank",
      data: { account_no: "FD-0099", principal: 100000, rate: 7, start: "2024-01-01", maturity: "2029-01-01" },
    });
    await addAsset(app, {
      member: vikram.id,
      type: "loan",
      name: "Home loan",
      institution: "SBI",
      data: { kind: "Home loan", account_no: "HL-77", principal: 1000000, rate: 9, months: 240, start: "2022-01-01" },
    });
    await insert(app, "documents", [
      { member_id: vikram.id, category: "Insurance", title: "Term policy", file_name: "term.pdf", size: 1200, blob_id: "00000000-0000-4000-8000-00000000abcd", expiry_date: "2040-03-31" },
    ]);

    await go(app, "/vault?tab=emergency");
    await app.waitText("What we own · auto-generated");
    await app.type(section(1), "Call Vikram first.\uE007The originals are in the steel cupboard.");
    await app.type(section(4), "Password manager emergency kit is in the locker.");
    await app.click(await app.findX(section(2)));
    await app.waitText("Saved ");
    const notes = await query(app, "SELECT kind, title, body FROM notes ORDER BY id");
    assert.deepEqual(notes, [
      { kind: "emergency", title: "If you're reading this", body: "Call Vikram first.\nThe originals are in the steel cupboard." },
      { kind: "emergency", title: "Access", body: "Password manager emergency kit is in the locker." },
    ]);
    await app.waitText("Rao Family · net worth");
    await app.shoot("vault-emergency");

    await app.click(await app.findX("//button[normalize-space()='Print or save as PDF'][not(ancestor::*[@id='print-report'])]"));
    await app.findX("//*[@id='print-report']");
    await app.waitText("Left out because they're blank: People to call, Where things are.");
    await app.shoot("report");
    await app.click(await app.findX("//*[@id='print-report']//button[normalize-space()='Print or save as PDF']"));

    await until("the printed PDF", () => {
      if (!existsSync(report) || statSync(report).size === 0) return false;
      try {
        return execFileSync("pdftotext", ["-layout", report, "-"], { encoding: "utf8" }).includes("Prepared with Brisvale on");
      } catch {
        return false;
      }
    }, 30000).catch((e) => {
      throw new Error(`${e.message}\n${app.log()}`);
    });
    copyFileSync(report, join(artifacts, "family-report.pdf"));
    execFileSync("pdftoppm", ["-png", "-r", "60", report, join(artifacts, "report-page")]);
    const pages = execFileSync("pdftotext", ["-layout", report, "-"], { encoding: "utf8" }).split("\f").filter((p) => p.trim());
    const at = (text) => pages.findIndex((p) => p.includes(text));
    assert.ok(pages.length >= 2, `${pages.length} pages`);
    assert.equal(at("Rao Family"), 0);
    assert.equal(at("If you're reading this"), 0);
    assert.equal(at("steel cupboard"), 0);
    assert.equal(at("Password manager emergency kit"), 0);
    assert.equal(at("People to call"), -1);
    assert.equal(at("What we own, at a glance"), 1);
    for (const [before, after] of [
      ["What we own, at a glance", "Every account"],
      ["Every account", "Papers in the vault"],
      ["Papers in the vault", "Prepared with Brisvale on"],
    ]) {
      const text = pages.join("\f");
      assert.ok(text.indexOf(before) < text.indexOf(after), `${before} comes before ${after}`);
    }
    const all = pages.join("\n");
    for (const text of ["Mutual funds, shares and ETFs", "Infosys Ltd", "Deposits, savings and retirement", "FD-0099", "Not set", "Loans we owe", "₹8,997", "Term policy", "FAMILY MEMBER"]) {
      assert.ok(all.includes(text), `the report shows ${text}`);
    }
    // The deposit earns interest every day and the loan falls with each EMI, so the net worth is
    // checked against the report's own totals, to the rupee, rather than against one day's figure.
    const rupees = (pattern) => {
      const m = pattern.exec(all);
      assert.ok(m, `the report shows ${pattern}`);
      return (m[1] === "−" ? -1 : 1) * Number(m[2].replaceAll(",", ""));
    };
    const net = rupees(/Net worth[^\n]*\n\s*(−?)₹([\d,]+)/);
    const shares = rupees(/Mutual funds, shares and ETFs\s+Total (−?)₹([\d,]+)/);
    const deposits = rupees(/Deposits, savings and retirement\s+Total (−?)₹([\d,]+)/);
    const loans = rupees(/Loans we owe\s+Outstanding (−?)₹([\d,]+)/);
    assert.ok(Math.abs(net - (shares + deposits - loans)) <= 1, `net worth ${net} against ${shares} + ${deposits} − ${loans}`);
    assert.ok(net < 0 && deposits > 1_00_000 && loans > 8_00_000, `net worth ${net}, deposits ${deposits}, loans ${loans}`);
    assert.ok(!all.includes("Print preview"), "the toolbar is not printed");

    await app.press("Close");
    await until("the preview closed", () => app.exec("return !document.getElementById('print-report') && !document.body.classList.contains('printing-report')"));

    // The members page with holdings behind it: worth, share and the missing nominee.
    await go(app, "/members");
    await app.waitText("1 holding has no nominee set");
    await app.shoot("members");
  });
});
