import { renderHook, waitFor } from "@testing-library/react";
import { dbExecute } from "@/bridge/db";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { readKeptAhead, useKeptFigures } from "./useKeptFigures";

describe.skipIf(!haveSchema)("figures kept in the ledger, asked ahead of their screen", () => {
  const ledger = withLedger();
  beforeEach(() => {
    ledger.db.prepare("INSERT INTO kept_figures(name, key, changes, value) SELECT 'screen', ?, n, '{\"rise\":12}' FROM ledger_changes").run(`${import.meta.env.PAGE_BUILD ?? "dev"}|today`);
  });
  const reads = () => ledger.shell.called("db_query").filter((c) => String(c.sql).includes("FROM kept_figures")).length;
  const draw = (key: string) => renderHook(() => useKeptFigures<{ rise: number }>("screen", key, undefined, undefined));

  // Asked ahead while the figures held; a write after that leaves them out of date, so the read
  // asked ahead is not the screen's.
  test.each<[string, (() => Promise<unknown>) | null, string, { rise: number } | undefined, number]>([
    ["joins the read asked ahead", null, "today", { rise: 12 }, 1],
    ["asks again for another key", null, "tomorrow", undefined, 2],
    ["asks again after a write", () => dbExecute("INSERT INTO settings(key, value) VALUES ('theme', 'dark')"), "today", undefined, 2],
  ])("the screen %s", async (_, between, key, figures, asked) => {
    readKeptAhead("screen", "today");
    await between?.();
    const { result } = draw(key);
    await waitFor(() => expect(reads()).toBe(asked));
    // Drawn once the read it joined or asked for is back.
    await new Promise((r) => setTimeout(r, 20));
    expect(result.current).toEqual({ figures, kept: figures !== undefined });
  });
});
