// A field that shows an error holds no value: across the screens, what a person types that a form
// must refuse (a date outside its range, an impossible date, an end before a start, a name too
// long) leaves the dialog open with the field's own message, and the ledger holds nothing new.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { dialog, pressIn, shift, TAB, typed } from "./forms.mjs";
import { launch, until, xq } from "./harness.mjs";
import { addAsset, addShare, appShown, createLedger, go, insert, query, reload } from "./seed.mjs";

const MOVE_IN = "2023-01-10";
const inDialog = (title, xpath) => `${dialog(title)}${xpath}`;
// The control a label names inside the open dialog (pages behind it have labels of their own).
let open = "";
const inOpen = (label) => `${dialog(open)}//*[@id=string(${dialog(open)}//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;
const fill = (app, label, text) => app.type(inOpen(label), text);
const fillDate = (app, label, date) => app.type(inOpen(label), `${typed(date)}${TAB}`);

/** The rent row the property cases start from, read back after each refusal. */
const rentRow = async (app) => (await query(app, "SELECT end_date, data FROM income WHERE kind = 'rent' AND name LIKE '%Meera%'"))[0];

// Each case: where to go, how to open its dialog, what to type, the words that must show,
// and what the ledger must still hold afterwards.
const CASES = [
  {
    name: "a move-out before the move-in",
    at: (ids) => `/property/${ids.flat}`,
    open: "Moved out",
    title: "Meera Iyer moved out",
    type: async (app) => fillDate(app, "Moved out on", "2022-12-31"),
    save: "Save",
    message: "They can't move out before moving in",
    stored: async (app) => assert.equal((await rentRow(app)).end_date, null, "the tenancy does not end"),
  },
  {
    name: "a raise from before the move-in",
    at: (ids) => `/property/${ids.flat}`,
    open: "Record a raise",
    title: "Raise for Meera Iyer",
    type: async (app) => {
      await fillDate(app, "From", "2022-06-01");
      await fill(app, "New rent", "30000");
    },
    save: "Save",
    message: "The raise starts after they moved in",
    stored: async (app) => assert.deepEqual(JSON.parse((await rentRow(app)).data).raises ?? [], [], "no raise is stored"),
  },
  {
    name: "a new tenant moving out before moving in",
    at: (ids) => `/property/${ids.flat}`,
    open: "Add tenant",
    title: "Add tenant",
    type: async (app) => {
      await fill(app, "Tenant", "Ravi Kumar");
      await fillDate(app, "Moved in on", "2024-01-01");
      await fillDate(app, "Moved out on", "2023-12-01");
      await fill(app, "Starting rent", "20000");
    },
    save: "Add tenant",
    message: "They can't move out before moving in",
    stored: async (app) => assert.deepEqual(await query(app, "SELECT id FROM income WHERE name LIKE '%Ravi%'"), []),
  },
  {
    name: "a sale dated tomorrow",
    at: (ids) => `/property/${ids.flat}`,
    open: "Record sale",
    title: "Record sale",
    type: async (app) => fillDate(app, "Sold on", shift({ days: 1 })),
    save: "Record sale",
    message: "Sold on or before today",
    stored: async (app, ids) => {
      const [flat] = await query(app, "SELECT is_closed, data FROM assets WHERE id = ?", [ids.flat]);
      assert.equal(flat.is_closed, 0, "the property stays open");
      assert.equal(JSON.parse(flat.data).sale, undefined, "no sale is stored");
    },
  },
  {
    name: "a birth date tomorrow",
    at: () => "/members",
    open: async (app) =>
      app.click(await app.findX("//span[normalize-space()='Asha Rao']/ancestor::*[.//button[normalize-space()='Edit']][1]//button[normalize-space()='Edit']")),
    title: "Edit Asha Rao",
    type: async (app) => fillDate(app, "Date of birth", shift({ days: 1 })),
    save: "Save changes",
    message: "A birth date can't be in the future",
    stored: async (app) => assert.deepEqual(await query(app, "SELECT dob FROM members WHERE name = 'Asha Rao'"), [{ dob: null }]),
  },
  {
    name: "a name of 250 characters",
    at: () => "/members",
    open: "Add member",
    title: "Add family member",
    type: async (app) => fill(app, "Full name", "R".repeat(250)),
    save: "Add member",
    message: "Use at most 200 characters",
    stored: async (app) => assert.deepEqual(await query(app, "SELECT count(*) AS n FROM members"), [{ n: 2 }]),
  },
  {
    name: "a first payment on 31 February",
    at: () => "/cashflow",
    open: "Add income",
    title: "Add income",
    type: async (app) => {
      await fill(app, "Name", "Consulting");
      await fill(app, "Take-home amount", "50000");
      await app.type(inOpen("First payment on"), `31/02/2026${TAB}`);
    },
    save: "Add income",
    message: "Use DD/MM/YYYY",
    stored: async (app) => assert.deepEqual(await query(app, "SELECT id FROM income WHERE name = 'Consulting'"), []),
  },
  {
    name: "a transaction dated tomorrow",
    at: (ids) => `/investments/${ids.share}-${ids.asha}`,
    open: "Add transaction",
    title: "Add transaction",
    type: async (app) => {
      await fillDate(app, "Date", shift({ days: 1 }));
      await fill(app, "Units", "10");
      await fill(app, "Price per unit", "100");
    },
    save: "Add transaction",
    message: `On or before ${typed(shift({}))}`,
    stored: async (app, ids) =>
      assert.deepEqual(await query(app, "SELECT count(*) AS n FROM transactions WHERE instrument_id = ?", [ids.share]), [{ n: 1 }]),
  },
];

describe("forms refuse what they cannot store as typed", () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launch({ size: { width: 1380, height: 900 } });
    const { members } = await createLedger(app);
    ids.flat = await addAsset(app, { member: members[0].id, type: "real_estate", name: "Whitefield flat", data: { kind: "Apartment", use: "let_out" } });
    await insert(app, "property_entries", [{ asset_id: ids.flat, date: "2022-10-01", kind: "purchase", amount: 6000000 }]);
    await addAsset(app, { member: members[0].id, type: "ppf", name: "PPF · SBI" });
    ids.asha = members[0].id;
    ids.share = await addShare(app, { member: members[0].id, name: "Infosys Ltd", symbol: "INFY.NS", units: 5, price: 1500 });
    await insert(app, "income", [
      {
        member_id: members[0].id,
        kind: "rent",
        name: "Rent · Whitefield flat · Meera Iyer",
        amount: 25000,
        frequency: "monthly",
        start: MOVE_IN,
        data: { property_id: ids.flat, tenant: "Meera Iyer" },
      },
    ]);
    await reload(app);
    await appShown(app);
  });
  after(() => app?.quit());

  for (const c of CASES) {
    test(c.name, async () => {
      await go(app, c.at(ids));
      open = c.title;
      if (typeof c.open === "string") await app.press(c.open);
      else await c.open(app);
      await app.findX(dialog(c.title));
      await c.type(app);
      await pressIn(app, dialog(c.title), c.save);
      // The refusal: the field's own words under it, the dialog still open, focus on the field.
      // (The messages hold apostrophes and no double quotes: a double-quoted XPath literal.)
      await app.findX(inDialog(c.title, `//*[@role='alert'][contains(normalize-space(), "${c.message}")]`));
      assert.ok(await app.exec("return document.activeElement?.getAttribute('aria-invalid') === 'true'"), "focus is on the field in error");
      await app.findX(dialog(c.title));
      await c.stored(app, ids);
      await pressIn(app, dialog(c.title), "Cancel");
    });
  }

  test("a tax planner deduction of -50000 is refused under its box and nothing is stored", async () => {
    await go(app, "/tax");
    const box = `//*[@aria-label=${xq("Amount for PPF · SBI")}]`;
    await app.type(box, `-50000${TAB}`);
    await app.waitText("PPF · SBI can't be negative");
    const [entries] = await query(app, "SELECT value FROM settings WHERE key = 'tax_entries'");
    const stored = entries ? Object.values(JSON.parse(entries.value)).flatMap((own) => Object.values(own)) : [];
    assert.deepEqual(stored, [], "no deduction is stored");
    await app.type(box, `50000${TAB}`);
    await until("the corrected amount stored", async () => {
      const [s] = await query(app, "SELECT value FROM settings WHERE key = 'tax_entries'");
      return s && Object.values(JSON.parse(s.value)).some((own) => Object.values(own).includes(50000)) ? true : null;
    });
    assert.ok(!(await app.bodyText()).includes("can't be negative"), "the message is gone");
  });

  test("the screens with the refusals, light and dark", async () => {
    await go(app, `/property/${ids.flat}`);
    await app.press("Moved out");
    open = "Meera Iyer moved out";
    await fillDate(app, "Moved out on", "2022-12-31");
    await pressIn(app, dialog("Meera Iyer moved out"), "Save");
    await app.waitText("They can't move out before moving in");
    await app.shoot("forms-validation-property");
    await pressIn(app, dialog("Meera Iyer moved out"), "Cancel");
  });
});
