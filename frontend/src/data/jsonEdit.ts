/**
 * Changes one entry of a JSON setting or JSON column where it is stored,
 * inside the statement that writes it. Writing back a copy the page read
 * earlier would drop an edit made in between (a second tab of the same
 * dialog, a quick second click); json_set / json_remove on the stored text
 * keeps both. Table names are fixed here, never taken from data; the path
 * and the value are bound.
 */
import { dbExecute, type ExecResult, type Statement } from "@/bridge";

/** The JSON `data` columns the page edits entry by entry. */
export type JsonTable = "assets" | "income" | "sips" | "property_entries" | "instruments";

export type JsonTarget = { setting: string } | { table: JsonTable; id: number };

const TABLES: ReadonlySet<string> = new Set<JsonTable>(["assets", "income", "sips", "property_entries", "instruments"]);

/**
 * A JSON path from keys and indexes: jsonPath("overrides", "2024-05") is
 * `$."overrides"."2024-05"`, jsonPath("items", 2) is `$."items"[2]`, and
 * jsonPath("items", "#") appends to the array.
 */
export function jsonPath(...parts: ReadonlyArray<string | number>): string {
  let path = "$";
  for (const p of parts) {
    if (typeof p === "number") {
      if (!Number.isInteger(p) || p < 0) throw new Error(`Not an array index: ${p}`);
      path += `[${p}]`;
    } else if (p === "#") {
      path += "[#]";
    } else {
      if (p.includes('"')) throw new Error("A JSON key cannot hold a double quote");
      path += `."${p}"`;
    }
  }
  return path;
}

// A stored text that is not a JSON object or array (absent, empty, damaged)
// starts again from an empty container of the kind the path asks for.
// The inner CASE keeps json_type away from text that is no JSON at all.
const base = (column: string) =>
  `CASE WHEN json_type(CASE WHEN json_valid(${column}) THEN ${column} END) IN ('object', 'array') ` +
  `THEN ${column} ELSE ? END`;

const emptyFor = (path: string) => (path.startsWith("$[") ? "[]" : "{}");

function jsonText(value: unknown): string {
  const text = JSON.stringify(value);
  if (text === undefined) throw new Error("Only JSON values can be stored");
  return text;
}

function tableOf(target: { table: JsonTable }): string {
  if (!TABLES.has(target.table)) throw new Error(`No JSON column to edit in ${String(target.table)}`);
  return target.table;
}

interface Doc {
  sql: string;
  params: unknown[];
}

// Appending to a list inside the document ("$.changes[#]") needs the list to exist first: the
// SQLite the program runs on leaves the whole document unchanged, without an error, otherwise.
function withList(doc: Doc, path: string): Doc {
  const m = /^(\$.+)\[#\]$/.exec(path);
  if (!m) return doc;
  const parent = m[1];
  return {
    sql:
      `json_set(${doc.sql}, ?, json(CASE WHEN json_type(${doc.sql}, ?) = 'array' ` +
      `THEN json_extract(${doc.sql}, ?) ELSE '[]' END))`,
    params: [...doc.params, parent, ...doc.params, parent, ...doc.params, parent],
  };
}

/** The statement that sets the value at path (creating a setting that does not exist yet). */
export function jsonSetStatement(target: JsonTarget, path: string, value: unknown): Statement {
  const json = jsonText(value);
  if ("setting" in target) {
    const fresh = withList({ sql: "?", params: [emptyFor(path)] }, path);
    const stored = withList({ sql: base("settings.value"), params: [emptyFor(path)] }, path);
    return {
      sql:
        `INSERT INTO settings(key, value) VALUES(?, json_set(${fresh.sql}, ?, json(?))) ` +
        `ON CONFLICT(key) DO UPDATE SET value = json_set(${stored.sql}, ?, json(?))`,
      params: [target.setting, ...fresh.params, path, json, ...stored.params, path, json] as Statement["params"],
    };
  }
  const t = tableOf(target);
  const doc = withList({ sql: base("data"), params: [emptyFor(path)] }, path);
  return {
    sql: `UPDATE ${t} SET data = json_set(${doc.sql}, ?, json(?)) WHERE id = ?`,
    params: [...doc.params, path, json, target.id] as Statement["params"],
  };
}

/** The statement that removes the value at path; a missing setting or entry stays missing. */
export function jsonRemoveStatement(target: JsonTarget, path: string): Statement {
  if ("setting" in target) {
    return {
      sql: `UPDATE settings SET value = json_remove(${base("value")}, ?) WHERE key = ?`,
      params: [emptyFor(path), path, target.setting],
    };
  }
  const t = tableOf(target);
  return {
    sql: `UPDATE ${t} SET data = json_remove(${base("data")}, ?) WHERE id = ?`,
    params: [emptyFor(path), path, target.id],
  };
}

export function jsonSet(target: JsonTarget, path: string, value: unknown): Promise<ExecResult> {
  const s = jsonSetStatement(target, path, value);
  return dbExecute(s.sql, s.params);
}

export function jsonRemove(target: JsonTarget, path: string): Promise<ExecResult> {
  const s = jsonRemoveStatement(target, path);
  return dbExecute(s.sql, s.params);
}
