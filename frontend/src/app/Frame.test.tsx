import { screen, waitFor } from "@testing-library/react";
import { seedFamily } from "@/test/familyLedger";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { AppProvider } from "@/state/AppContext";
import { Frame } from "./Frame";

describe.skipIf(!haveSchema)("the frame", () => {
  let shell: FakeShell;
  afterEach(() => shell.remove());

  // The sidebar's figures need the whole ledger: a screen that shows none of it is ready without it.
  it("calls a screen ready while the sidebar's figures are still being read", async () => {
    const db = openLedger();
    seedFamily(db);
    const sql = sqlHandlers(db);
    let answerLedger = () => {};
    const ledgerAnswered = new Promise<void>((r) => (answerLedger = r));
    shell = installFakeShell({
      ...sql,
      db_query: async (args) => {
        if (String(args.sql).startsWith("SELECT id, instrument_id, member_id, folio, date, type, units, price, amount_minor, acquired FROM transactions")) await ledgerAnswered;
        return sql.db_query(args);
      },
      drive_status: () => null,
    });
    renderPage(
      <AppProvider lock={async () => {}}>
        <Frame>
          <h1>A screen of its own</h1>
        </Frame>
      </AppProvider>,
    );
    const main = screen.getByRole("main");
    await waitFor(() => expect(main.dataset.ready).toBe("true"));
    await waitFor(() => expect(shell.called("db_query").some((a) => String(a.sql).startsWith("SELECT id, instrument_id, member_id, folio, date, type, units, price, amount_minor, acquired FROM transactions"))).toBe(true));
    expect(main.dataset.ready).toBe("true");
    expect(screen.getByTestId("sidebar-status")).toHaveTextContent("Prices · …");

    answerLedger();
    await waitFor(() => expect(screen.getByTestId("sidebar-status")).toHaveTextContent("Prices · 30 Jun 2025"));
    expect(main.dataset.ready).toBe("true");
  });
});
