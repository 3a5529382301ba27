import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launch } from "./harness.mjs";

describe("the page boundary", () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(() => app?.quit());

  test("a page script with its own toJSON never sees the invoke key", async () => {
    const r = await app.execAsync(`const done = arguments[0];
      const seen = [];
      Object.defineProperty(Object.prototype, "toJSON", {
        configurable: true,
        value: function () {
          seen.push(Object.entries(this).map(([k, v]) => [k, typeof v === "object" ? "{…}" : String(v)]));
          return this;
        },
      });
      Object.defineProperty(Array.prototype, "toJSON", {
        configurable: true,
        value: function () {
          seen.push([["array", String(this.length)]]);
          return this;
        },
      });
      const ipc = window.__BRISVALE_IPC__;
      Promise.all([
        ipc.invoke("vault_status"),
        ipc.invoke("dev_route", { nested: { deeper: [1, 2] } }),
        ipc.invoke("db_query", { sql: "SELECT 1", params: [] }).catch((e) => e),
      ]).then((replies) => {
        delete Object.prototype.toJSON;
        delete Array.prototype.toJSON;
        done({ seen, replies: replies.map((x) => (x && typeof x === "object" ? Object.keys(x) : x)) });
      }, (e) => {
        delete Object.prototype.toJSON;
        delete Array.prototype.toJSON;
        done({ failed: String(e) });
      });`);
    assert.equal(r.failed, undefined);
    // The commands still work, with the reply's keys in their documented order.
    assert.deepEqual(r.replies, [["exists", "unlocked", "data_dir", "ledger"], null, "locked"]);
    // The hook ran on the page's own values only: no object it saw held a key field.
    assert.ok(r.seen.length > 0, "the page's toJSON was called");
    for (const entries of r.seen) {
      for (const [name] of entries) assert.notEqual(name, "key", JSON.stringify(entries));
      assert.ok(!entries.some(([name]) => name === "cmd"), JSON.stringify(entries));
    }
  });
});
