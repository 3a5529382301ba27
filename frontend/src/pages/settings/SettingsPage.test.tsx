import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppProvider } from "@/state/AppContext";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { SettingsPage } from "./SettingsPage";

const NOT_CONNECTED = { connected: false, built_in: false, account: null, auto: true, busy: false, last_ok_at: null, last_error: null, pending: false };

describe.runIf(haveSchema)("the settings page", () => {
  const ledger = withLedger();
  const setting = (key: string) =>
    (ledger.db.prepare("SELECT value FROM settings WHERE key = ?").get(key) as { value: string | null } | undefined)?.value;
  const settingWrites = () => ledger.shell.called("db_execute").filter((a) => String(a.sql).startsWith("INSERT INTO settings"));

  async function open(seed: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(seed)) ledger.db.prepare("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)").run(k, v);
    Object.assign(ledger.shell.handlers, {
      vault_status: () => ({ exists: true, unlocked: true, data_dir: "/home/me/.local/share/com.brisvale.desktop" }),
      drive_status: () => NOT_CONNECTED,
      vault_change_password: ({ oldPassword }: Record<string, unknown>) => {
        if (oldPassword !== "old secret pw") throw "Current password is wrong";
        return null;
      },
      vault_reset: () => {
        throw "Wrong password";
      },
    });
    const lock = vi.fn(async () => {});
    renderPage(
      <AppProvider lock={lock}>
        <SettingsPage />
      </AppProvider>,
    );
    await screen.findByRole("heading", { name: "General" });
    return { user: userEvent.setup(), lock };
  }

  test.each([
    ["Refresh every (minutes)", "refresh_minutes", "-5", "The refresh minutes can't be negative", "0"],
    ["Refresh every (minutes)", "refresh_minutes", "half", "Enter the refresh minutes as a number", "30"],
    ["Gold premium over international %", "gold_premium_pct", "-2", "The gold premium can't be negative", "0"],
    ["Gold premium over international %", "gold_premium_pct", "6%", "Enter the gold premium as a number", "6.5"],
    ["Gold price override (₹/g, 24K)", "gold_override_per_gram", "-7200", "The gold price can't be negative", "7,200"],
    ["PPF rate % p.a.", "rate_ppf", "7.1.1", "Enter the PPF rate as a number", "7.1"],
  ])("%s (%s) refuses %s under the box and stores nothing until it reads right", async (label, key, bad, message, good) => {
    const { user } = await open({ [key]: "9" });
    const box = screen.getByLabelText(label);
    await user.clear(box);
    await user.type(box, bad);
    await user.tab();
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(box).toHaveAttribute("aria-invalid", "true");
    expect(box).toHaveAccessibleDescription(message);
    await new Promise((r) => setTimeout(r, 20));
    expect(setting(key)).toBe("9");

    await user.clear(box);
    await user.type(box, good);
    expect(screen.queryByRole("alert")).toBeNull();
    await user.tab();
    await waitFor(() => expect(setting(key)).toBe(good));
  });

  test("a text field writes on leaving, only when changed, and removes the key when emptied", async () => {
    const { user } = await open({ family_name: "The Raos" });
    const name = screen.getByLabelText("Family name");
    expect(name).toHaveValue("The Raos");
    await user.clear(name);
    await user.type(name, "The Raos");
    await user.tab();
    await new Promise((r) => setTimeout(r, 20));
    expect(settingWrites()).toEqual([]);
    await user.clear(name);
    await user.tab();
    await waitFor(() => expect(setting("family_name")).toBeNull());
    await user.type(screen.getByLabelText("Refresh every (minutes)"), "30");
    expect(screen.getByLabelText("Refresh every (minutes)")).toHaveAttribute("placeholder", "15");
    await user.tab();
    await waitFor(() => expect(setting("refresh_minutes")).toBe("30"));
  });

  test("the choices save at once with their toasts", async () => {
    const { user } = await open();
    expect(screen.getByLabelText("Auto-lock when idle")).toHaveValue("10");
    await user.selectOptions(screen.getByLabelText("Auto-lock when idle"), "1 hour");
    expect(await screen.findByText("Takes effect after the next unlock")).toBeInTheDocument();
    expect(setting("autolock_minutes")).toBe("60");
    await user.selectOptions(screen.getByLabelText("Date format"), "YYYY-MM-DD");
    expect(await screen.findByText("Date format saved")).toBeInTheDocument();
    expect(setting("date_format")).toBe("yyyy-mm-dd");
    expect(screen.getByText(/^For typing dates, e\.g\. \d{4}-\d{2}-\d{2}$/)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Hide" }));
    await waitFor(() => expect(setting("market_strip_hidden")).toBe("1"));
  });

  test("growth classes: off appends, turning every one back on removes the list", async () => {
    const { user } = await open({ growth_exclude: "real_estate" });
    const property = screen.getByRole("switch", { name: "Count Real estate in wealth growth" });
    expect(property).toHaveAttribute("aria-checked", "false");
    await user.click(screen.getByRole("switch", { name: "Count Gold in wealth growth" }));
    await user.click(screen.getByRole("switch", { name: "Count Cash & savings in wealth growth" }));
    await waitFor(() => expect(setting("growth_exclude")).toBe("real_estate,gold,cash"));
    for (const label of ["Real estate", "Gold", "Cash & savings"]) await user.click(screen.getByRole("switch", { name: `Count ${label} in wealth growth` }));
    await waitFor(() => expect(setting("growth_exclude")).toBeNull());
  });

  test("without a sign-in client, connecting waits for a client id", async () => {
    const { user } = await open();
    const connect = screen.getByRole("button", { name: "Connect Google Drive" });
    await waitFor(() => expect(screen.getByText(/This copy has no built-in Google sign-in/)).toBeInTheDocument());
    expect(connect).toBeDisabled();
    await user.click(screen.getByRole("button", { name: /Advanced: use your own Google client/ }));
    await user.type(screen.getByLabelText("OAuth client ID"), "123-abc.apps.googleusercontent.com");
    expect(connect).toBeEnabled();
    expect(screen.getByLabelText("Client secret")).toHaveAttribute("type", "password");
  });

  test("changing the password: mismatch first, then the vault's own sentence", async () => {
    const { user } = await open();
    expect(await screen.findByText("/home/me/.local/share/com.brisvale.desktop")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Change master password" }));
    const dialog = screen.getByRole("dialog", { name: "Change master password" });
    await user.type(within(dialog).getByLabelText("Current password"), "nope");
    await user.type(within(dialog).getByLabelText("New password"), "a new long password");
    await user.type(within(dialog).getByLabelText("Repeat new password"), "a new long passw0rd");
    await user.click(within(dialog).getByRole("button", { name: "Change" }));
    expect(await within(dialog).findByText("New passwords don't match")).toBeInTheDocument();
    expect(ledger.shell.called("vault_change_password")).toEqual([]);
    await user.clear(within(dialog).getByLabelText("Repeat new password"));
    await user.type(within(dialog).getByLabelText("Repeat new password"), "a new long password");
    await user.click(within(dialog).getByRole("button", { name: "Change" }));
    expect(await within(dialog).findByText("Current password is wrong")).toBeInTheDocument();
  });

  test("starting over needs the tick and the current password", async () => {
    const { user, lock } = await open();
    await user.click(screen.getByRole("button", { name: "Start a new ledger…" }));
    const dialog = screen.getByRole("dialog", { name: "Start a new ledger?" });
    const go = within(dialog).getByRole("button", { name: "Back up and start fresh" });
    expect(go).toBeDisabled();
    await user.click(within(dialog).getByRole("checkbox"));
    await user.click(go);
    expect(await within(dialog).findByText("Enter your current master password")).toBeInTheDocument();
    expect(ledger.shell.called("vault_reset")).toEqual([]);
    await user.type(within(dialog).getByLabelText("Current master password"), "guess{Enter}");
    expect(await within(dialog).findByText("Wrong password")).toBeInTheDocument();
    expect(lock).not.toHaveBeenCalled();
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await user.click(screen.getByRole("button", { name: "Start a new ledger…" }));
    expect(screen.getByLabelText("Current master password")).toHaveValue("");
    expect(within(screen.getByRole("dialog", { name: "Start a new ledger?" })).getByRole("checkbox")).not.toBeChecked();
  });
});
