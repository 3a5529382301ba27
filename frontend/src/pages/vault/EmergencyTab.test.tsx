import { fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppProvider } from "@/state/AppContext";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { EmergencyTab } from "./EmergencyTab";

describe.runIf(haveSchema)("the emergency sheet", () => {
  const ledger = withLedger();
  const notes = () => ledger.db.prepare("SELECT kind, title, body FROM notes ORDER BY id").all();
  const writes = () => ledger.shell.called("db_execute").filter((a) => String(a.sql).includes("notes"));

  function open() {
    renderPage(
      <AppProvider lock={async () => {}}>
        <EmergencyTab />
      </AppProvider>,
    );
    return userEvent.setup();
  }

  test("each section shows its hint; leaving one saves it and says when", async () => {
    const user = open();
    expect(screen.getByText(/Don't write passwords here/)).toBeInTheDocument();
    const call = screen.getByLabelText("People to call");
    await user.type(call, "CA: Mr Iyer 98450 00000");
    await user.tab();
    expect(await screen.findByText(/^Saved \d{1,2}:\d{2}\s?(am|pm)$/i)).toBeInTheDocument();
    expect(notes()).toEqual([{ kind: "emergency", title: "People to call", body: "CA: Mr Iyer 98450 00000" }]);
  });

  test.each([
    ["an empty section", "", 0],
    ["a section of spaces", "   ", 0],
  ])("leaving %s writes nothing", async (_what, text, count) => {
    const user = open();
    const access = screen.getByLabelText("Access");
    if (text) await user.type(access, text);
    fireEvent.blur(access);
    await new Promise((r) => setTimeout(r, 20));
    expect(writes()).toHaveLength(count);
    expect(screen.queryByText(/^Saved/)).not.toBeInTheDocument();
  });

  test("a saved section cleared writes an empty body to its row; the same text twice writes once", async () => {
    ledger.db.prepare("INSERT INTO notes(kind, title, body) VALUES ('emergency', 'Where things are', 'Locker 12, SBI MG Road')").run();
    const user = open();
    const where = screen.getByLabelText("Where things are");
    await waitFor(() => expect(where).toHaveValue("Locker 12, SBI MG Road"));
    fireEvent.blur(where);
    await new Promise((r) => setTimeout(r, 20));
    expect(writes()).toHaveLength(0);
    await user.clear(where);
    await user.tab();
    await screen.findByText(/^Saved/);
    expect(notes()).toEqual([{ kind: "emergency", title: "Where things are", body: "" }]);
  });

  test("the reload after a save keeps what is being typed in another section", async () => {
    let release: () => void = () => undefined;
    const user = open();
    await user.type(screen.getByLabelText("People to call"), "CA: Mr Iyer");
    // Hold the notes' reload until typing has begun elsewhere.
    const query = ledger.shell.handlers.db_query;
    ledger.shell.handlers.db_query = async (args) => {
      if (String(args.sql).includes("FROM notes")) await new Promise<void>((r) => (release = r));
      return query(args);
    };
    await user.click(screen.getByLabelText("Where things are"));
    await user.type(screen.getByLabelText("Where things are"), "Locker 12");
    ledger.shell.handlers.db_query = query;
    release();
    await screen.findByText(/^Saved/);
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.getByLabelText("Where things are")).toHaveValue("Locker 12");
    expect(screen.getByLabelText("People to call")).toHaveValue("CA: Mr Iyer");
  });
});
