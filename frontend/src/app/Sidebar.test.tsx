import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import type { DriveStatus } from "@/bridge";
import { AppProvider } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { TXN_STARTS_SQL } from "@/data/portfolio";
import { useState } from "react";
import { snapshotsOfToday } from "@/test/keptFigures";
import { pricesLine, Sidebar } from "./Sidebar";

const NOT_CONNECTED: DriveStatus = {
  connected: false,
  built_in: true,
  account: null,
  auto: false,
  busy: false,
  last_ok_at: null,
  last_error: null,
  pending: false,
};

describe("pricesLine", () => {
  const now = new Date("2026-03-10T12:00:00Z");
  it.each([
    [null, "Prices · not fetched"],
    ["2026-03-10T11:48:00Z", "Prices · 12 min ago"],
    ["2026-03-08T11:00:00Z", "Prices · 8 Mar 2026"],
  ])("%s → %s", (t, line) => {
    expect(pricesLine(t, now)).toBe(line);
  });
});

describe.skipIf(!haveSchema)("the sidebar", () => {
  let shell: FakeShell;
  const lock = vi.fn(async () => {});
  const show = (drive: DriveStatus = NOT_CONNECTED, sidebar = <Sidebar />) => {
    const db = openLedger();
    seedFamily(db);
    shell = installFakeShell({ ...sqlHandlers(db), drive_status: () => drive });
    return renderPage(
      <AppProvider lock={lock}>
        {sidebar}
        <Routes>
          <Route path="*" element={null} />
        </Routes>
      </AppProvider>,
    );
  };
  beforeEach(() => localStorage.clear());
  afterEach(() => shell.remove());

  const count = (label: string) =>
    within(screen.getByRole("link", { name: new RegExp(`^${label}`) })).queryByText(/^\d+$/)?.textContent ?? null;

  it("counts the view's holdings and follows the member picker", async () => {
    const user = userEvent.setup();
    show();
    await waitFor(() => expect(count("Investments")).toBe("2"));
    expect([count("Fixed income"), count("Property & gold"), count("Insurance"), count("Loans")]).toEqual(["3", "1", "1", "1"]);
    expect(count("Dashboard")).toBeNull();

    const picker = screen.getByTestId("member-picker");
    expect(picker).toHaveTextContent("Whole family");
    expect(picker).toHaveTextContent("2 members");
    await user.click(picker);
    const menu = screen.getByRole("menu", { name: "Whose view" });
    expect(within(menu).getByRole("menuitemradio", { name: /Whole family/ })).toHaveAttribute("aria-checked", "true");
    await user.click(within(menu).getByRole("menuitemradio", { name: /Meera/ }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(localStorage.getItem("brisvale.member")).toBe("2");
    expect(picker).toHaveTextContent("Meera");
    expect(picker).toHaveTextContent("spouse");
    await waitFor(() => expect(count("Investments")).toBe("1"));
    expect(count("Property & gold")).toBeNull();

    await user.click(picker);
    await user.click(screen.getByRole("menuitemradio", { name: /Whole family/ }));
    expect(localStorage.getItem("brisvale.member")).toBe("");
  });

  it("goes back to the whole family when the member shown is no longer in the ledger", async () => {
    localStorage.setItem("brisvale.member", "99");
    show();
    const picker = screen.getByTestId("member-picker");
    await waitFor(() => expect(localStorage.getItem("brisvale.member")).toBe(""));
    expect(picker).toHaveTextContent("Whole family");
    expect(picker).toHaveTextContent("2 members");
  });

  it("closes the menu on a click outside and on Escape", async () => {
    const user = userEvent.setup();
    show();
    const picker = screen.getByTestId("member-picker");
    await user.click(picker);
    await user.click(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
    await user.click(picker);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each<[string, DriveStatus, string]>([
    ["the local backup when the drive is not connected", NOT_CONNECTED, "Backup · 20 Jun 2025"],
    ["a warning from the drive", { ...NOT_CONNECTED, connected: true, last_error: "You're offline" }, "Backup · ⚠ Backup waiting · offline"],
  ])("shows %s, the encryption, the prices and the lock", async (_, drive, line) => {
    show(drive);
    const status = screen.getByTestId("sidebar-status");
    await waitFor(() => expect(status).toHaveTextContent(line));
    expect(status).toHaveTextContent("Encrypted on this device");
    // The model is built a frame after its rows arrive.
    await waitFor(() => expect(status).toHaveTextContent("Prices · 30 Jun 2025"));
    await userEvent.click(within(status).getByRole("button", { name: "Lock now" }));
    expect(lock).toHaveBeenCalled();
  });

  it("reads nothing of the portfolio until the screen beside it is drawn, then shows its figures", async () => {
    function BesideAScreen() {
      const [shown, setShown] = useState(false);
      return (
        <>
          <Sidebar screenShown={shown} />
          <button onClick={() => setShown(true)}>screen drawn</button>
        </>
      );
    }
    const user = userEvent.setup();
    show(NOT_CONNECTED, <BesideAScreen />);
    const status = screen.getByTestId("sidebar-status");
    // Its own rows come in meanwhile (the view's members); what the ledger says waits, and
    // nothing is claimed of it (no backup "never").
    await waitFor(() => expect(screen.getByTestId("member-picker")).toHaveTextContent("2 members"));
    const ledgerReads = () => shell.called("db_query").filter((a) => String(a.sql).startsWith("SELECT id, instrument_id, member_id, folio, date, type, units, price, amount_minor, acquired FROM transactions"));
    expect(ledgerReads()).toHaveLength(0);
    expect(status).toHaveTextContent("Backup · …");
    expect(status).toHaveTextContent("Prices · …");
    expect(count("Investments")).toBeNull();

    await user.click(screen.getByRole("button", { name: "screen drawn" }));
    await waitFor(() => expect(count("Investments")).toBe("2"));
    expect(status).toHaveTextContent("Backup · 20 Jun 2025");
    expect(status).toHaveTextContent("Prices · 30 Jun 2025");
    expect(ledgerReads().length).toBeGreaterThan(0);
  });

  it("draws its figures as soon as the screen beside it has built the view's model, before the screen is drawn", async () => {
    function ScreenWithThePortfolio() {
      const { data } = usePortfolio();
      return <p>{data ? "model built" : "building"}</p>;
    }
    show(
      NOT_CONNECTED,
      <>
        <Sidebar screenShown={false} />
        <ScreenWithThePortfolio />
      </>,
    );
    await screen.findByText("model built");
    await waitFor(() => expect(count("Investments")).toBe("2"));
    expect(screen.getByTestId("sidebar-status")).toHaveTextContent("Prices · 30 Jun 2025");
    // One read of the ledger, the screen's.
    expect(shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL)).toHaveLength(1);
  });
  describe("on a start, before the view's model is built", () => {
    const aside = () => document.querySelector("aside")!;
    const ledgerReads = () => shell.called("db_query").filter((a) => a.sql === TXN_STARTS_SQL);
    // The sidebar beside a screen not yet drawn, on the same ledger each time, as a start finds it.
    const startOn = (db: ReturnType<typeof openLedger>) => {
      shell?.remove();
      shell = installFakeShell({ ...sqlHandlers(db), drive_status: () => NOT_CONNECTED });
      return renderPage(
        <AppProvider lock={lock}>
          <Sidebar screenShown={false} />
          <Routes>
            <Route path="*" element={null} />
          </Routes>
        </AppProvider>,
      );
    };
    const drawnOnce = async (db: ReturnType<typeof openLedger>) => {
      shell = installFakeShell({ ...sqlHandlers(db), drive_status: () => NOT_CONNECTED });
      const page = renderPage(
        <AppProvider lock={lock}>
          <Sidebar />
          <Routes>
            <Route path="*" element={null} />
          </Routes>
        </AppProvider>,
      );
      await waitFor(() => expect(count("Investments")).toBe("2"));
      await waitFor(() => expect(shell.called("db_execute").some((a) => String(a.sql).includes("kept_figures"))).toBe(true));
      page.unmount();
    };

    it("draws the counts kept from the last model, with the status read afresh, and reads no ledger for them", async () => {
      const db = openLedger();
      seedFamily(db);
      snapshotsOfToday(db);
      await drawnOnce(db);
      startOn(db);
      await waitFor(() => expect(count("Investments")).toBe("2"));
      expect(aside().dataset.ready).toBe("true");
      expect(screen.getByTestId("sidebar-status")).toHaveTextContent("Prices · 30 Jun 2025");
      expect(ledgerReads()).toHaveLength(0);
    });

    it("draws no kept counts once the ledger has changed, and waits for the model", async () => {
      const db = openLedger();
      seedFamily(db);
      snapshotsOfToday(db);
      await drawnOnce(db);
      db.prepare("DELETE FROM transactions WHERE id = (SELECT max(id) FROM transactions)").run();
      startOn(db);
      await waitFor(() => expect(shell.called("db_query").some((a) => String(a.sql).includes("kept_figures"))).toBe(true));
      await new Promise((r) => setTimeout(r, 50));
      expect(count("Investments")).toBeNull();
      expect(aside().dataset.ready).toBe("false");
    });
  });
});
