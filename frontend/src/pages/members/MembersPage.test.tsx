import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppProvider } from "@/state/AppContext";
import { addDays, todayIso } from "@/engines/dates";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { MembersPage } from "./MembersPage";

describe.runIf(haveSchema)("the members page", () => {
  const ledger = withLedger();

  function open() {
    renderPage(
      <AppProvider lock={async () => {}}>
        <MembersPage />
      </AppProvider>,
    );
    return userEvent.setup();
  }

  test("with nobody yet it says so", async () => {
    open();
    expect(await screen.findByText("No members yet")).toBeInTheDocument();
  });

  test("cards show the masked PAN and the calendar age badges; deleting asks first and leaves documents", async () => {
    const today = todayIso();
    const eighteenToday = `${Number(today.slice(0, 4)) - 18}${today.slice(4)}`;
    const eighteenTomorrow = addDays(eighteenToday, 1);
    const add = ledger.db.prepare("INSERT INTO members(name, relation, dob, pan, residency, sort) VALUES (?,?,?,?,?,?)");
    add.run("Asha Rao", "Self", "1950-01-01", "ABCDE1234F", "resident", 1);
    add.run("Kiran Rao", "Son", eighteenToday, null, "nri", 2);
    const meera = add.run("Meera Rao", "Daughter", eighteenTomorrow, null, "resident", 3).lastInsertRowid;
    ledger.db.prepare("INSERT INTO documents(member_id, category, title, file_name, size, blob_id) VALUES (?, 'Identity', 'Passport', 'p.pdf', 1, 'abc')").run(meera);
    const user = open();

    const card = (name: string) => screen.getByText(name).closest("div.rounded-lg") as HTMLElement;
    await screen.findByText("Asha Rao");
    expect(card("Asha Rao")).toHaveTextContent("AB•••••34F");
    expect(card("Asha Rao")).not.toHaveTextContent("ABCDE1234F");
    expect(within(card("Asha Rao")).getByText("Senior citizen")).toBeInTheDocument();
    expect(within(card("Kiran Rao")).queryByText("Minor")).not.toBeInTheDocument();
    expect(within(card("Kiran Rao")).getByText("NRI")).toBeInTheDocument();
    expect(within(card("Kiran Rao")).getByText("Son · 18 yrs")).toBeInTheDocument();
    expect(within(card("Meera Rao")).getByText("Minor")).toBeInTheDocument();
    expect(screen.getByText("NRE / NRO accounts apply")).toBeInTheDocument();

    await user.click(within(card("Meera Rao")).getByRole("button", { name: "Delete" }));
    const dialog = screen.getByRole("dialog", { name: "Delete Meera Rao?" });
    expect(dialog).toHaveTextContent("Their investments, assets and loans are deleted too. Documents stay in the vault, unassigned.");
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    expect(await screen.findByText("Meera Rao deleted")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Daughter · 17 yrs")).not.toBeInTheDocument());
    expect(ledger.db.prepare("SELECT title, member_id FROM documents").all()).toEqual([{ title: "Passport", member_id: null }]);
  });
});
