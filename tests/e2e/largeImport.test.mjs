// Statements far larger than any real one, in the real window: a 100,000-line deposit CSV and a
// 200,000-row workbook are refused in a sentence, and a 50,000-row list reaches its review with
// only the rows in view drawn. A frame probe in the page and WebDriver calls made meanwhile show
// whether the window kept answering; the figures are printed and kept in the artifacts folder
// (large-import.json), never asserted against a clock.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { artifacts, launch, until } from "./harness.mjs";
import { appShown, createLedger, go } from "./seed.mjs";
import { xlsx } from "./workbook.mjs";

const TOO_MANY_ROWS =
  "This file has more than 50,000 rows, far more than any statement or list of deposits, so it was not read. Check that you chose the right file.";
const HEADINGS = ["FD No", "Deposit Amount", "ROI", "Value Date", "Maturity Date", "Maturity Amount"];
const deposit = (i) => [`5030${String(i).padStart(10, "0")}`, "1,00,000.00", "7.10", "01/04/2024", "01/04/2025", "1,07,290.00"];
const csvLine = (cells) => cells.map((c) => (c.includes(",") ? `"${c}"` : c)).join(",");
const depositCsv = (deposits) => [csvLine(HEADINGS), ...Array.from({ length: deposits }, (_, i) => csvLine(deposit(i + 1)))].join("\n") + "\n";

// Watches the frames the window draws from the moment a file is chosen to the first frame that
// shows one of the awaited texts, and when that text appeared.
const PROBE = `
  const [texts] = arguments;
  const p = (window.__probe = { started: null, shown: null, ended: null, maxGap: 0, frames: 0, text: null, longGaps: [], matching: null });
  const input = document.querySelector("input[data-testid=statement-file]");
  input.addEventListener("change", () => { p.started = performance.now(); p.last = p.started; }, { capture: true, once: true });
  const frame = () => {
    const now = performance.now();
    if (p.started !== null) {
      p.maxGap = Math.max(p.maxGap, now - p.last);
      if (now - p.last > 100) p.longGaps.push({ at: Math.round(p.last - p.started), ms: Math.round(now - p.last) });
      p.frames += 1;
      p.last = now;
      if (p.shown !== null) { p.ended = now; return; }
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const seen = new MutationObserver(() => {
    const body = document.body.textContent;
    // The rows are all read once a count of them shows; from there they are compared with the ledger.
    if (p.matching === null && p.started !== null && /Reading statement… [0-9,]+ [/] [0-9,]+/.test(body)) p.matching = Math.round(performance.now() - p.started);
    const hit = texts.find((t) => body.includes(t));
    if (hit && p.shown === null) { p.shown = performance.now(); p.shownAfterFrame = p.shown - p.last; p.text = hit; seen.disconnect(); }
  });
  seen.observe(document.body, { subtree: true, childList: true, characterData: true });`;

describe("statements far past any real size", () => {
  let app;
  let dir;
  const figures = {};

  const choose = async (path) => {
    const input = await app.find("input[type=file][data-testid=statement-file]");
    await app.send("POST", `/element/${input}/value`, { text: path });
  };

  // Chooses the file and waits for one of the texts, asking the window a trivial question every
  // 50 ms meanwhile; gives the page's own figures and the slowest of those answers.
  const measure = async (name, path, texts) => {
    await app.exec(PROBE, texts);
    const asked = Date.now();
    await choose(path);
    let slowestAnswer = 0;
    const probe = await until(`${name}: one of ${texts.join(" | ")}`, async () => {
      const t = Date.now();
      const p = await app.exec("return window.__probe");
      slowestAnswer = Math.max(slowestAnswer, Date.now() - t);
      return p.ended !== null ? p : null;
    }, 180000);
    const result = {
      shown: probe.text,
      chooseToShownMs: Math.round(probe.shown - probe.started),
      outsideMs: Date.now() - asked,
      longestFrameGapMs: Math.round(probe.maxGap),
      frames: probe.frames,
      slowestWebDriverAnswerMs: slowestAnswer,
      framesOver100Ms: probe.longGaps,
      rowsReadAtMs: probe.matching,
      // Whether the last long frame went to the page's own work before the text showed, or to
      // drawing it after.
      textShownAfterLastFrameMs: Math.round(probe.shownAfterFrame),
      nextFrameAfterTextMs: Math.round(probe.ended - probe.shown),
    };
    figures[name] = result;
    console.log(`${name}: ${JSON.stringify(result)}`);
    return result;
  };

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "brisvale-large-import-"));
    app = await launch({ size: { width: 1380, height: 900 } });
    await createLedger(app, { people: [{ name: "Asha Rao", relation: "Self" }] });
    await appShown(app);
    await go(app, "/import");
    await app.waitText("Choose or drop a statement");
  });
  after(async () => {
    writeFileSync(join(artifacts, "large-import.json"), JSON.stringify(figures, null, 2));
    await app?.quit();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  // What this machine's load alone does to the frames, for the figures below to be read against.
  test("the window at rest draws its frames", async () => {
    await app.exec(`const q = (window.__rest = { frames: 0, maxGap: 0, last: null });
      const frame = (now) => { if (q.last !== null) q.maxGap = Math.max(q.maxGap, now - q.last); q.last = now; if (++q.frames < 180) requestAnimationFrame(frame); };
      requestAnimationFrame(frame);`);
    const rest = await until("180 frames at rest", async () => {
      const q = await app.exec("return window.__rest");
      return q.frames >= 180 ? q : null;
    }, 60000);
    figures.atRest = { longestFrameGapMs: Math.round(rest.maxGap), frames: rest.frames };
    console.log(`at rest: ${JSON.stringify(figures.atRest)}`);
  });

  test("a deposit CSV of 100,000 lines is refused in a sentence while the window keeps drawing", async () => {
    const path = join(dir, "deposits_100000.csv");
    writeFileSync(path, depositCsv(99_999));
    const got = await measure("csv-100000-lines", path, [TOO_MANY_ROWS, "Deposits in the file"]);
    assert.equal(got.shown, TOO_MANY_ROWS);
    assert.ok(got.frames > 1, "frames were drawn while the file was read");
    await app.findX("//button[normalize-space()='Choose file' and not(@disabled)]");
    await app.shoot("import-too-many-rows");
  });

  test("a deposit CSV of 50,000 rows reaches its review with only the rows in view drawn", async () => {
    const path = join(dir, "deposits_50000.csv");
    writeFileSync(path, depositCsv(49_999));
    const got = await measure("csv-50000-rows", path, ["Deposits in the file"]);
    assert.equal(got.shown, "Deposits in the file");
    const body = await app.waitText("Import 49,999 deposits");
    assert.match(body, /Deposits in the file\s+49,999/);
    const drawn = () => app.exec("return document.querySelectorAll('tbody tr[data-kind]').length");
    const first = await drawn();
    assert.ok(first > 0 && first < 300, `${first} rows drawn of 49,999`);
    // Scrolled to its end, the page draws the last deposits and still only a screenful.
    await app.exec(`
      let el = document.querySelector("tbody tr[data-kind]");
      while (el && !(el.scrollHeight > el.clientHeight && /auto|scroll/.test(getComputedStyle(el).overflowY))) el = el.parentElement;
      (el ?? document.scrollingElement).scrollTop = 1e9;`);
    const last = deposit(49_999)[0];
    await until("the last deposit drawn", () => app.exec("return document.body.innerText.includes(arguments[0])", last));
    assert.ok((await drawn()) < 300);
    figures["csv-50000-rows"].rowsDrawn = first;
    // A click that changes every row's choice: its answer drawn, and the click undone.
    const clickToFrame = async () => {
      await app.exec(`window.__click = null; const t = performance.now();
        document.querySelector("input[aria-label='Select all deposits']").click();
        requestAnimationFrame(() => (window.__click = performance.now() - t));`);
      return Math.round(await until("the click drawn", () => app.exec("return window.__click")));
    };
    figures["csv-50000-rows"].selectAllClickToFrameMs = [await clickToFrame(), await clickToFrame()];
    await app.waitText("Import 49,999 deposits");
    await app.shoot("import-fd-review-large");
    await app.press("Cancel");
    await app.waitText("Choose or drop a statement");
  });

  test("a workbook of 200,000 rows is refused by the spreadsheet reader in the same sentence", async () => {
    const path = join(dir, "deposits_200000.xlsx");
    const rows = [HEADINGS, ...Array.from({ length: 199_999 }, (_, i) => deposit(i + 1))];
    const bytes = xlsx(rows, { deflate: true });
    writeFileSync(path, bytes);
    const got = await measure("xlsx-200000-rows", path, [TOO_MANY_ROWS, "Deposits in the file"]);
    figures["xlsx-200000-rows"].fileBytes = bytes.length;
    assert.equal(got.shown, TOO_MANY_ROWS);
    await until("the window answers", () => app.exec("return document.readyState === 'complete'"));
  });
});
