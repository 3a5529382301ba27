import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type Database from "better-sqlite3";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import type { InterruptedSwap } from "@/bridge";
import { LockScreen } from "./LockScreen";

// A folder's path is written in pieces that break only after a separator: found by its whole text.
const folder = (path: string) => (_: string, el: Element | null) => el?.tagName === "CODE" && el.textContent === path;

const KEY = "0A1B-2C3D-4E5F-6071-8293-A4B5-C6D7-E8F9";

function setup(exists: boolean, handlers: FakeShell["handlers"] = {}, interrupted: InterruptedSwap | null = null) {
  const shell = installFakeShell({
    vault_create: () => KEY,
    vault_unlock: ({ password }) => {
      if (password !== "correct horse") throw "Wrong password";
      return null;
    },
    vault_recover: ({ recoveryKey }) => {
      if (String(recoveryKey).replace(/[^0-9a-f]/gi, "").toUpperCase() !== KEY.replace(/-/g, ""))
        throw "That recovery key doesn't match this ledger";
      return null;
    },
    vault_start_over: () => "/data/backups/locked-ledger-20250101-101010",
    ...handlers,
  });
  const onUnlocked = vi.fn();
  const user = userEvent.setup();
  renderPage(<LockScreen exists={exists} interrupted={interrupted} onUnlocked={onUnlocked} />);
  return { shell, onUnlocked, user };
}

afterEach(() => delete window.__BRISVALE_IPC__);

describe("unlock", () => {
  test("a wrong password shows the vault's sentence and stays", async () => {
    const { user, onUnlocked } = setup(true);
    expect(screen.getByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
    const field = screen.getByLabelText("Master password");
    expect(field).toHaveFocus();
    await user.type(field, "nope{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("Wrong password");
    expect(field).toHaveValue("nope");
    expect(onUnlocked).not.toHaveBeenCalled();
  });

  test("the right password opens the ledger", async () => {
    const { user, onUnlocked, shell } = setup(true);
    await user.type(screen.getByLabelText("Master password"), "correct horse");
    await user.click(screen.getByRole("button", { name: "Unlock" }));
    await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
    expect(shell.called("vault_unlock")).toEqual([{ password: "correct horse" }]);
  });
});

describe("after a restore, reset or start over that was cut short", () => {
  const at = 1765900000;
  const aside = (name: string) => `/data/backups/${name}`;
  test.each<[string, boolean, InterruptedSwap, string]>([
    [
      "a finished restore names the password and the earlier ledger's folder",
      true,
      { op: "restore", finished: true, at, aside: aside("pre-restore-20251216-160000") },
      "Restoring a backup was cut short the last time Brisvale ran. It has now been finished. This is the restored backup: use the password it was made with. The ledger it replaced is kept, still locked, in /data/backups/pre-restore-20251216-160000. To use it again, quit Brisvale and move the files in that folder back into /data, in place of the restored one.",
    ],
    [
      "a finished restore onto an empty computer names no folder",
      true,
      { op: "restore", finished: true, at, aside: null },
      "Restoring a backup was cut short the last time Brisvale ran. It has now been finished. This is the restored backup: use the password it was made with.",
    ],
    [
      "a restore that was undone sends the person to their own password",
      true,
      { op: "restore", finished: false, at, aside: null },
      "Restoring a backup was cut short the last time Brisvale ran, and it couldn't be finished. Your ledger is as it was before: use its own password.",
    ],
    [
      "a finished reset says where the old ledger is",
      false,
      { op: "reset", finished: true, at, aside: aside("pre-reset-20251216-160000") },
      "Resetting your ledger was cut short the last time Brisvale ran. It has now been finished. Your old ledger is kept, still locked, in /data/backups/pre-reset-20251216-160000. To use it again, quit Brisvale and move the files in that folder back into /data, in place of any new ledger there.",
    ],
    [
      "a finished start over says where the old ledger is",
      false,
      { op: "start_over", finished: true, at, aside: aside("locked-ledger-20251216-160000") },
      "Setting your ledger aside was cut short the last time Brisvale ran. It has now been finished. Your old ledger is kept, still locked, in /data/backups/locked-ledger-20251216-160000. To use it again, quit Brisvale and move the files in that folder back into /data, in place of any new ledger there.",
    ],
  ])("%s", (_name, exists, swap, text) => {
    setup(exists, {}, swap);
    expect(screen.getByText(/cut short the last time/)).toHaveTextContent(text, { normalizeWhitespace: true });
  });

  test("the notice gives way to what the person does next", async () => {
    const { user } = setup(true, {}, { op: "restore", finished: true, at: 1, aside: "/data/backups/pre-restore-1" });
    await user.click(screen.getByRole("button", { name: "No password or key? Start a new ledger" }));
    await user.type(screen.getByLabelText("Type START OVER to confirm"), "START OVER");
    await user.click(screen.getByRole("button", { name: "Set it aside and start new" }));
    expect(await screen.findByText(/Your old ledger is kept/)).toHaveTextContent("locked-ledger-20250101-101010");
    expect(screen.queryByText(/cut short/)).not.toBeInTheDocument();
  });
});

describe("create", () => {
  test("new computers start on step 1 of 3", () => {
    setup(false);
    expect(screen.getByText("Step 1 of 3")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Set up your family ledger" })).toBeInTheDocument();
    expect(screen.getByRole("listitem", { current: "step" })).toHaveTextContent("Master password");
  });

  test.each([
    ["1234567", "1234567", "Use at least 8 characters"],
    ["12345678", "12345679", "The two passwords don't match"],
  ])("%s / %s shows %s and sends nothing", async (password, repeat, message) => {
    const { user, shell } = setup(false);
    await user.type(screen.getByLabelText("Master password"), password);
    await user.type(screen.getByLabelText("Repeat password"), repeat);
    await user.click(screen.getByRole("button", { name: "Create encrypted ledger" }));
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    expect(shell.calls).toEqual([]);
  });

  test("the recovery key is shown and Continue waits for the tick", async () => {
    const { user, shell } = setup(false);
    await user.type(screen.getByLabelText("Master password"), "a long sentence");
    await user.type(screen.getByLabelText("Repeat password"), "a long sentence{Enter}");
    expect(await screen.findByRole("heading", { name: "Save your recovery key" })).toBeInTheDocument();
    expect(shell.called("vault_create")).toEqual([{ password: "a long sentence" }]);
    expect(screen.getByTestId("recovery-key")).toHaveTextContent(KEY);
    expect(screen.getByText("Step 2 of 3")).toBeInTheDocument();
    const next = screen.getByRole("button", { name: "Continue" });
    expect(next).toBeDisabled();
    await user.click(screen.getByLabelText("I've saved my recovery key somewhere safe"));
    await user.click(next);
    expect(screen.getByRole("heading", { name: "Who's in the family?" })).toBeInTheDocument();
    expect(screen.getByText("Step 3 of 3")).toBeInTheDocument();
  });

  test("a refused create keeps the fields and shows the text under the repeat field", async () => {
    const { user } = setup(false, {
      vault_create: () => {
        throw "A ledger already exists on this device";
      },
    });
    await user.type(screen.getByLabelText("Master password"), "a long sentence");
    await user.type(screen.getByLabelText("Repeat password"), "a long sentence{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("A ledger already exists on this device");
    expect(screen.getByLabelText("Repeat password")).toHaveAccessibleDescription("A ledger already exists on this device");
    expect(screen.getByLabelText("Master password")).toHaveValue("a long sentence");
  });
});

test("the first card comes with the screen; a card that replaces it eases in", async () => {
  const { user } = setup(true);
  const card = () => screen.getByLabelText("Master password").closest("form")!;
  expect(card()).not.toHaveClass("enter");
  await user.click(screen.getByRole("button", { name: "Forgot it? Use your recovery key" }));
  expect(screen.getByLabelText("Recovery key").closest("form")).toHaveClass("enter");
});

describe("recover", () => {
  test.each([KEY, KEY.toLowerCase()])("the key %s goes as typed", async (typed) => {
    const { user, shell, onUnlocked } = setup(true);
    await user.click(screen.getByRole("button", { name: "Forgot it? Use your recovery key" }));
    expect(screen.getByLabelText("Recovery key")).toHaveFocus();
    await user.type(screen.getByLabelText("Recovery key"), typed);
    await user.type(screen.getByLabelText("New password"), "new password");
    await user.type(screen.getByLabelText("Repeat new password"), "new password{Enter}");
    await waitFor(() => expect(onUnlocked).toHaveBeenCalled());
    expect(shell.called("vault_recover")).toEqual([{ recoveryKey: typed, newPassword: "new password" }]);
    expect(screen.getByRole("status")).toHaveTextContent("Password reset. Your ledger is unlocked.");
  });

  test("different passwords are caught before sending", async () => {
    const { user, shell } = setup(true);
    await user.click(screen.getByRole("button", { name: "Forgot it? Use your recovery key" }));
    await user.type(screen.getByLabelText("Recovery key"), KEY);
    await user.type(screen.getByLabelText("New password"), "new password");
    await user.type(screen.getByLabelText("Repeat new password"), "new passwort{Enter}");
    expect(screen.getByRole("alert")).toHaveTextContent("The two passwords don't match");
    expect(shell.called("vault_recover")).toEqual([]);
  });
});

describe("start over", () => {
  test("needs START OVER, accepts it in any case with spaces, then starts the first run", async () => {
    const { user, shell } = setup(true);
    await user.click(screen.getByRole("button", { name: "No password or key? Start a new ledger" }));
    const go = screen.getByRole("button", { name: "Set it aside and start new" });
    expect(go).toBeDisabled();
    await user.type(screen.getByLabelText("Type START OVER to confirm"), "start ove{Enter}");
    expect(shell.called("vault_start_over")).toEqual([]);
    await user.type(screen.getByLabelText("Type START OVER to confirm"), "r  ");
    expect(go).toBeEnabled();
    await user.click(go);
    expect(await screen.findByRole("heading", { name: "Set up your family ledger" })).toBeInTheDocument();
    expect(screen.getByText(folder("/data/backups/locked-ledger-20250101-101010"))).toBeInTheDocument();
  });
});

describe("restore from a file", () => {
  test("cancelling the picker does nothing", async () => {
    const { user, shell } = setup(true, { "plugin:dialog|open": () => null });
    await user.click(screen.getByRole("button", { name: "From a backup file" }));
    await user.click(screen.getByRole("button", { name: "Choose backup file" }));
    await waitFor(() => expect(shell.called("plugin:dialog|open")).toHaveLength(1));
    expect(shell.called("plugin:dialog|open")[0]).toEqual({
      options: { multiple: false, filters: [{ name: "Brisvale backup", extensions: ["zip"] }] },
    });
    expect(shell.called("restore_local")).toEqual([]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  test("a restore over an existing ledger names the folder it was moved to", async () => {
    const { user } = setup(true, {
      "plugin:dialog|open": () => "/home/a/brisvale-backup-2025-01-01.zip",
      restore_local: () => "/data/backups/pre-restore-20250101-000000",
    });
    await user.click(screen.getByRole("button", { name: "From a backup file" }));
    await user.click(screen.getByRole("button", { name: "Choose backup file" }));
    expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
    expect(screen.getByText(folder("/data/backups/pre-restore-20250101-000000"))).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Backup restored. Unlock it with the password it was made with.");
  });

  test("on a computer without a ledger no folder is shown", async () => {
    const { user } = setup(false, {
      "plugin:dialog|open": () => "/b.zip",
      restore_local: () => "/data/backups/pre-restore-1",
    });
    await user.click(screen.getByRole("button", { name: "Restore from a backup file" }));
    expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
    expect(screen.queryByText(/pre-restore/)).toBeNull();
  });

  test("a refused backup shows its text above the buttons", async () => {
    const { user } = setup(true, {
      "plugin:dialog|open": () => "/x.zip",
      restore_local: () => {
        throw "That file isn't a Brisvale backup";
      },
    });
    await user.click(screen.getByRole("button", { name: "From a backup file" }));
    await user.click(screen.getByRole("button", { name: "Choose backup file" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That file isn't a Brisvale backup");
    expect(screen.getByRole("heading", { name: "Restore from a backup" })).toBeInTheDocument();
  });
});

describe("restore from Google Drive", () => {
  test("signs in, lists the backups and restores one", async () => {
    const { user, shell } = setup(true, {
      drive_connect: () => null,
      drive_list: () => [
        { id: "new", name: "brisvale-backup-2.zip", size: "1048576", createdTime: "2025-03-05T15:35:00Z", computer: "desk" },
        { id: "old", name: "brisvale-backup-1.zip", size: null, createdTime: null, computer: null },
      ],
      drive_restore: () => "/data/backups/pre-restore-2",
    });
    await user.click(screen.getByRole("button", { name: "Restore from Google Drive" }));
    await user.click(screen.getByRole("button", { name: "Sign in with Google" }));
    expect(await screen.findByText("newest")).toBeInTheDocument();
    expect(screen.getByText("1.0 MB")).toBeInTheDocument();
    expect(screen.getByText("brisvale-backup-1.zip")).toBeInTheDocument();
    await user.click(screen.getAllByRole("button", { name: "Restore" })[1]);
    expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
    expect(shell.called("drive_restore")).toEqual([{ fileId: "old" }]);
    expect(screen.getByText(folder("/data/backups/pre-restore-2"))).toBeInTheDocument();
  });
});

describe("restore from Google Drive without a sign-in client", () => {
  const STATUS = { connected: false, built_in: false, account: null, auto: true, busy: false, last_ok_at: null, last_error: null, pending: false };

  test("says what can be done from here and leads to a backup file, never to Settings", async () => {
    const { user, shell } = setup(true, { drive_status: () => STATUS });
    await user.click(screen.getByRole("button", { name: "Restore from Google Drive" }));
    expect(await screen.findByText(/built without Google sign-in/)).toHaveTextContent(/restore it as a file.*BRISVALE_GOOGLE_CLIENT_ID/);
    expect(screen.queryByRole("button", { name: "Sign in with Google" })).toBeNull();
    expect(document.body.textContent).not.toMatch(/Settings/);
    await user.click(screen.getByRole("button", { name: "Restore from a backup file" }));
    expect(await screen.findByRole("heading", { name: "Restore from a backup" })).toBeInTheDocument();
    expect(shell.called("drive_connect")).toEqual([]);
  });

  test("a sign-in refused for want of a client is told the same way", async () => {
    const { user } = setup(true, {
      drive_status: () => ({ ...STATUS, built_in: true }),
      drive_connect: () => {
        throw "Google sign-in isn't set up in this copy of Brisvale. Enter your own Google client ID and secret in Settings, then connect again.";
      },
    });
    await user.click(screen.getByRole("button", { name: "Restore from Google Drive" }));
    await user.click(screen.getByRole("button", { name: "Sign in with Google" }));
    expect(await screen.findByText(/built without Google sign-in/)).toBeInTheDocument();
    expect(document.body.textContent).not.toMatch(/Settings/);
  });
});

describe("family step", () => {
  async function reachFamily(shellHandlers: FakeShell["handlers"]) {
    const ctx = setup(false, shellHandlers);
    const { user } = ctx;
    await user.type(screen.getByLabelText("Master password"), "a long sentence");
    await user.type(screen.getByLabelText("Repeat password"), "a long sentence{Enter}");
    await user.click(await screen.findByLabelText("I've saved my recovery key somewhere safe"));
    await user.click(screen.getByRole("button", { name: "Continue" }));
    return ctx;
  }

  test("an empty first row asks for your own name", async () => {
    const { user, shell } = await reachFamily({ db_batch: () => [] });
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    expect(screen.getByLabelText("Person 2 name")).toHaveFocus();
    expect(screen.getByLabelText("Person 2 relation")).toHaveValue("Spouse");
    await user.type(screen.getByLabelText("Person 2 name"), "Vikram Rao");
    await user.click(screen.getByRole("button", { name: "Open my ledger" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Start with your own name");
    expect(shell.called("db_batch")).toEqual([]);
  });

  test("rows are added as Spouse then Son and removed by name", async () => {
    const { user } = await reachFamily({});
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    expect(screen.getByLabelText("Person 3 relation")).toHaveValue("Son");
    expect(screen.getAllByRole("button", { name: "Remove this person" })).toHaveLength(2);
    await user.type(screen.getByLabelText("Person 3 name"), "Kabir");
    expect(screen.getByText("1 added")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Remove Kabir" }));
    expect(screen.queryByLabelText("Person 3 name")).toBeNull();
    await user.type(screen.getByLabelText("Your name"), "Ravi Kumar Sharma");
    expect(screen.getByLabelText("Family name")).toHaveAttribute("placeholder", "Sharma Family");
  });

  test.each([
    ["Family name", "Your name"],
    ["Your name", null],
    ["Person 2 name", "Your name"],
  ])("a %s over 200 characters is refused at the box and nothing is written", async (label, alsoFill) => {
    const { user, shell, onUnlocked } = await reachFamily({ db_batch: () => [] });
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    if (alsoFill) await user.type(screen.getByLabelText(alsoFill), "Asha Rao");
    const box = screen.getByLabelText(label);
    await user.click(box);
    await user.paste("R".repeat(201));
    await user.click(screen.getByRole("button", { name: "Open my ledger" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Use at most 200 characters");
    expect(box).toHaveAccessibleDescription("Use at most 200 characters");
    expect(box).toHaveFocus();
    await new Promise((r) => setTimeout(r, 20));
    expect(shell.called("db_batch")).toEqual([]);
    expect(onUnlocked).not.toHaveBeenCalled();

    await user.type(box, "{Backspace}");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  test.skipIf(!haveSchema)("writes the family, skipping blank rows, in one transaction", async () => {
    const db: Database.Database = openLedger();
    const { user, onUnlocked } = await reachFamily(sqlHandlers(db));
    await user.type(screen.getByLabelText("Your name"), "  Asha Rao ");
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    await user.click(screen.getByRole("button", { name: "Add another person" }));
    await user.type(screen.getByLabelText("Person 3 name"), "Vikram Rao");
    await user.click(screen.getByRole("button", { name: "Open my ledger" }));
    await waitFor(() => expect(onUnlocked).toHaveBeenCalled());
    expect(db.prepare("SELECT name, relation, color, sort FROM members ORDER BY sort").all()).toEqual([
      { name: "Asha Rao", relation: "Self", color: "#102A23", sort: 0 },
      { name: "Vikram Rao", relation: "Son", color: "#087F5B", sort: 1 },
    ]);
    expect(db.prepare("SELECT key, value FROM settings ORDER BY key").all()).toEqual([
      { key: "autolock_minutes", value: "10" },
      { key: "family_name", value: "Rao Family" },
    ]);
    db.close();
  });
});

describe.skipIf(!haveSchema)("a first run that was cut short", () => {
  const FOLDER = "/data/backups/locked-ledger-20250101-101010";

  test.each<[string, (db: Database.Database) => void, boolean]>([
    ["an empty ledger: set aside, made again with the same password, its new key to confirm", () => {}, true],
    ["a ledger with its family: opened as it is", (db) => db.exec("INSERT INTO members(name) VALUES ('Asha Rao')"), false],
    ["a family name but nobody yet: opened as it is", (db) => db.exec("INSERT INTO settings(key, value) VALUES ('family_name', 'Rao Family')"), false],
  ])("%s", async (_, fill, resumed) => {
    const db = openLedger();
    fill(db);
    const { user, onUnlocked, shell } = setup(true, sqlHandlers(db));
    await user.type(screen.getByLabelText("Master password"), "correct horse{Enter}");
    if (!resumed) {
      await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
      expect(shell.called("vault_start_over")).toEqual([]);
      expect(shell.called("vault_create")).toEqual([]);
      db.close();
      return;
    }
    expect(await screen.findByRole("heading", { name: "Save your recovery key" })).toBeInTheDocument();
    expect(screen.getByText(/Setting up was cut short last time/)).toBeInTheDocument();
    expect(screen.getByText(folder(FOLDER))).toBeInTheDocument();
    expect(screen.getByTestId("recovery-key")).toHaveTextContent(KEY);
    expect(shell.calls.map((c) => c.cmd).filter((c) => c.startsWith("vault_"))).toEqual(["vault_unlock", "vault_start_over", "vault_create"]);
    expect(shell.called("vault_create")).toEqual([{ password: "correct horse" }]);
    expect(screen.queryByLabelText("Master password")).toBeNull();
    expect(onUnlocked).not.toHaveBeenCalled();

    // The key is confirmed before the family step; the family then opens the ledger.
    const next = screen.getByRole("button", { name: "Continue" });
    expect(next).toBeDisabled();
    await user.click(screen.getByRole("checkbox"));
    await user.click(next);
    expect(await screen.findByRole("heading", { name: "Who's in the family?" })).toBeInTheDocument();
    await user.type(screen.getByLabelText("Your name"), "Asha Rao{Enter}");
    await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
    db.close();
  });

  test("reset with the recovery key, it goes on with the new password", async () => {
    const db = openLedger();
    const { user, onUnlocked, shell } = setup(true, sqlHandlers(db));
    await user.click(screen.getByRole("button", { name: "Forgot it? Use your recovery key" }));
    await user.type(screen.getByLabelText("Recovery key"), KEY);
    await user.type(screen.getByLabelText("New password"), "new password");
    await user.type(screen.getByLabelText("Repeat new password"), "new password{Enter}");
    expect(await screen.findByRole("heading", { name: "Save your recovery key" })).toBeInTheDocument();
    expect(shell.called("vault_start_over")).toHaveLength(1);
    expect(shell.called("vault_create")).toEqual([{ password: "new password" }]);
    expect(onUnlocked).not.toHaveBeenCalled();
    db.close();
  });
});
