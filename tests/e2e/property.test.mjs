// Property, insurance and loan lists and the property page in the real window: a home added
// through the asset editor with its all-in cost and value; a let-out flat with a tenant whose
// agreement raises the rent; maintenance that fills its months, one corrected and one skipped;
// deleting a property with a linked loan; a policy's due badge; a valuation's age; and pictures.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { dialog, field, fill, fillDate, pressIn, shift, textOf } from "./forms.mjs";
import { launch, until } from "./harness.mjs";
import { addAsset, appShown, createLedger, go, insert, query, reload } from "./seed.mjs";

const WIDE = { width: 1380, height: 900 };

// Rows written straight through the bridge are news to the page's cache: read everything again.
async function seeded(app) {
  await reload(app);
  await appShown(app);
}

describe("property, insurance and loan lists", () => {
  let app;
  let asha;
  before(async () => {
    app = await launch({ size: WIDE });
    const { members } = await createLedger(app);
    asha = members[0].id;
  });
  after(() => app?.quit());

  test("a home bought for 50,00,000 with stamp duty shows its all-in cost and value", async () => {
    await go(app, "/property");
    await app.waitText("No property & gold yet");
    await app.shoot("property-empty");
    await app.press("Add property or gold");
    await app.click(await app.findX(`${dialog("What would you like to add?")}//button[.//div[normalize-space()='Real estate']]`));
    await app.click(await app.findX(`${dialog("What kind of property?")}//button[.//div[normalize-space()='Home you live in']]`));
    const editor = dialog("Add property");
    await app.findX(editor);
    await fill(app, "Name", "Koramangala home");
    await fill(app, "Purchase price", "50,00,000");
    await fillDate(app, "Bought on", "2020-06-15");
    await fill(app, "Stamp duty", "3,50,000");
    await fill(app, "Current market value", "72,00,000");
    await pressIn(app, editor, "Add property");
    await until("the property page", async () => (await app.url()).includes("/property/"));
    const page = await app.waitText("buying ·");
    assert.match(page, /Koramangala home/);
    const summary = await textOf(app, "[data-testid=property-page]");
    assert.match(summary, /All-in cost\s*₹53,50,000/i);
    assert.match(summary, /Value today\s*₹72\.0 L/i);
    const [row] = await query(app, "SELECT id FROM assets WHERE name = 'Koramangala home'");
    const entries = await query(app, "SELECT kind, amount FROM property_entries WHERE asset_id = ? ORDER BY kind", [row.id]);
    assert.deepEqual(entries, [
      { kind: "purchase", amount: 5000000 },
      { kind: "stamp_registration", amount: 350000 },
    ]);
    await app.shoot("property-page");
  });

  test("a let-out flat's tenant with a 5% raise every 11 months shows the stepped rent", async () => {
    const id = await addAsset(app, { member: asha, type: "real_estate", name: "Whitefield flat", data: { kind: "Apartment", use: "let_out" } });
    await insert(app, "property_entries", [{ asset_id: id, date: "2022-10-01", kind: "purchase", amount: 6000000 }]);
    await seeded(app);
    await go(app, `/property/${id}`);
    await app.waitText("add the tenant below");
    await app.press("Add tenant");
    const form = dialog("Add tenant");
    await app.findX(form);
    await fill(app, "Tenant", "Meera Iyer");
    await fillDate(app, "Moved in on", "2023-01-10");
    await fill(app, "Starting rent", "25000");
    await pressIn(app, form, "Add tenant");
    await app.waitText("Tenant added");
    const steps = await textOf(app, "[data-testid=rent-steps]");
    assert.match(steps, /₹25,000/);
    assert.match(steps, /₹26,300\s*Dec 2023\s*\+5\.2%/);
    assert.match(steps, /₹27,600\s*Nov 2024/);
    const [rent] = await query(app, "SELECT amount, data FROM income WHERE kind = 'rent'");
    assert.equal(rent.amount, 25000);
    assert.equal(JSON.parse(rent.data).property_id, id);
    await app.shoot("property-tenant");
  });

  test("maintenance set up in the past fills its months; one is corrected and one skipped", async () => {
    const id = await addAsset(app, { member: asha, type: "real_estate", name: "Indiranagar flat", data: { kind: "Apartment", use: "self_occupied" } });
    await insert(app, "property_entries", [{ asset_id: id, date: "2021-03-01", kind: "purchase", amount: 4000000 }]);
    await seeded(app);
    await go(app, `/property/${id}`);
    await app.waitText("Everything the property has cost you");
    await app.press("Add cost");
    const form = dialog("Add cost");
    await app.findX(form);
    const first = shift({ months: -4 });
    await fillDate(app, "First due on", first);
    await fill(app, "Amount each time", "3,000");
    await pressIn(app, form, "Set up");
    await app.waitText("Set up: past months filled in");
    const lines = () => app.exec("return [...document.querySelectorAll('[data-testid=cost-line]')].map((r) => r.innerText.replace(/\\s+/g, ' '))");
    const auto = (await lines()).filter((l) => l.includes("Maintenance"));
    assert.ok(auto.length >= 1, "maintenance lines appear");
    const [entry] = await query(app, "SELECT id, frequency FROM property_entries WHERE asset_id = ? AND kind = 'maintenance'", [id]);
    assert.equal(entry.frequency, "monthly");

    // Correct the newest month, then skip it and see it drop to an em dash.
    const correct = await app.findX("(//*[@data-testid='cost-line']//button[starts-with(@aria-label, 'Correct ')])[1]");
    await app.click(correct);
    await app.type(field("Paid this time"), "4,200");
    await app.press("Save");
    await app.waitText("Month corrected");
    assert.ok((await lines()).some((l) => l.includes("corrected") && l.includes("₹4,200")));
    await app.click(await app.findX("(//*[@data-testid='cost-line']//button[starts-with(@aria-label, 'Correct ')])[1]"));
    await app.press("Skip this month");
    await app.waitText("Month skipped");
    assert.ok((await lines()).some((l) => l.includes("skipped") && l.includes("—")));
    const [stored] = await query(app, "SELECT data FROM property_entries WHERE id = ?", [entry.id]);
    assert.deepEqual(Object.values(JSON.parse(stored.data).overrides), [0]);
    await app.shoot("property-costs");
  });

  test("deleting a property leaves its linked loan in place, unlinked", async () => {
    const id = await addAsset(app, { member: asha, type: "real_estate", name: "Old plot", data: { kind: "Plot", use: "vacant" } });
    const loan = await addAsset(app, {
      member: asha,
      type: "loan",
      name: "Plot loan",
      data: { kind: "Other", principal: 1000000, rate: 9.5, months: 120, start: "2021-05-05", property_id: id },
    });
    await seeded(app);
    await go(app, `/property/${id}`);
    await app.waitText("Plot loan");
    await app.press("Delete");
    await pressIn(app, "//*[@role='dialog']", "Delete");
    await app.waitText("Property deleted");
    await until("the property list", async () => (await app.url()).endsWith("#/property"));
    const [row] = await query(app, "SELECT data FROM assets WHERE id = ?", [loan]);
    assert.equal(JSON.parse(row.data).property_id, undefined);
    assert.equal((await query(app, "SELECT count(*) AS n FROM assets WHERE id = ?", [id]))[0].n, 0);
  });

  test("a policy due in 12 days carries its badge on /insurance", async () => {
    await addAsset(app, {
      member: asha,
      type: "term",
      name: "Term cover",
      institution: "HDFC Life",
      data: { sum_assured: 10000000, premium: 18000, frequency: "yearly", next_due: shift({ days: 12 }), end_date: shift({ years: 20 }) },
    });
    await seeded(app);
    await go(app, "/insurance");
    await app.waitText("Term insurance");
    const row = await app.exec("return [...document.querySelectorAll('tr')].find((r) => r.innerText.includes('Term cover'))?.innerText ?? ''");
    assert.match(row, /12 days/);
    await app.shoot("insurance");
  });

  test("a valuation 181 days old asks for an update and one of 180 does not", async () => {
    const old = await addAsset(app, { member: asha, type: "real_estate", name: "Valued long ago", data: { kind: "Apartment" } });
    const fresh = await addAsset(app, { member: asha, type: "real_estate", name: "Valued lately", data: { kind: "Apartment" } });
    await insert(app, "property_entries", [
      { asset_id: old, date: "2019-01-01", kind: "purchase", amount: 3000000 },
      { asset_id: fresh, date: "2019-01-01", kind: "purchase", amount: 3000000 },
    ]);
    await insert(app, "property_values", [
      { asset_id: old, date: shift({ days: -181 }), value: 4000000, source: "Own estimate" },
      { asset_id: fresh, date: shift({ days: -180 }), value: 4000000, source: "Own estimate" },
    ]);
    // The asset's own copy of the latest value follows its ledger when the ledger is written;
    // record the dates the list reads.
    await app.ok("db_batch", {
      statements: [
        { sql: "UPDATE assets SET data = json_set(data, '$.valued_on', ?, '$.current_value', 4000000) WHERE id = ?", params: [shift({ days: -181 }), old] },
        { sql: "UPDATE assets SET data = json_set(data, '$.valued_on', ?, '$.current_value', 4000000) WHERE id = ?", params: [shift({ days: -180 }), fresh] },
      ],
    });
    await seeded(app);
    await go(app, "/property");
    await app.waitText("Valued lately");
    const rowText = (name) => app.exec("return [...document.querySelectorAll('tr')].find((r) => r.innerText.includes(arguments[0]))?.innerText ?? ''", name);
    assert.match(await rowText("Valued long ago"), /update/);
    assert.doesNotMatch(await rowText("Valued lately"), /update/);
    await app.shoot("property-list");
    await go(app, `/property/${old}`);
    await app.waitText("Last valued over six months ago");
    await go(app, `/property/${fresh}`);
    await app.waitText("Dated valuations");
    assert.doesNotMatch(await app.bodyText(), /Last valued over six months ago/);
  });
});
