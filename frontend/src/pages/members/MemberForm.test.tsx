import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MEMBER_COLORS } from "@/data/records";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { MemberForm } from "./MemberForm";

describe.runIf(haveSchema)("the member form", () => {
  const ledger = withLedger();
  const stored = () => ledger.db.prepare("SELECT name, relation, dob, pan, color, residency, tax_slab, sort FROM members ORDER BY id").all();

  function open(memberCount = 0) {
    const onClose = vi.fn();
    renderPage(<MemberForm member={null} memberCount={memberCount} onClose={onClose} />);
    return { onClose, user: userEvent.setup() };
  }

  test("adding shows its texts and starts as a spouse in the next colour", () => {
    open(6);
    expect(screen.getByRole("dialog", { name: "Add family member" })).toBeInTheDocument();
    expect(screen.getByLabelText("Full name")).toHaveFocus();
    expect(screen.getByLabelText("Relation")).toHaveValue("Spouse");
    expect(screen.getByText("Used to match CAS statements")).toBeInTheDocument();
    expect(screen.getByText("NRIs hold NRE / NRO accounts, not resident ones")).toBeInTheDocument();
    expect(screen.getByLabelText("Tax residency")).toHaveValue("resident");
    expect(screen.getByRole("option", { name: "Not set · work it out from income" })).toBeInTheDocument();
    expect(screen.getAllByRole("option").filter((o) => /^\d+%$/.test(o.textContent ?? "")).map((o) => o.textContent)).toEqual([
      "0%", "5%", "10%", "15%", "20%", "25%", "30%",
    ]);
    // The seventh member gets the first colour again.
    expect(screen.getByRole("radio", { name: MEMBER_COLORS[0] })).toHaveAttribute("aria-checked", "true");
  });

  test.each([
    ["", "", "Enter their name"],
    ["Asha Rao", "ABCDE1234", "PAN looks wrong (format ABCDE1234F)"],
    ["Asha Rao", "abcd01234f", "PAN looks wrong (format ABCDE1234F)"],
  ])("name %j with PAN %j is refused: %s", async (name, pan, message) => {
    const { user, onClose } = open();
    if (name) await user.type(screen.getByLabelText("Full name"), name);
    if (pan) await user.type(screen.getByLabelText(/^PAN/), pan);
    await user.click(screen.getByRole("button", { name: "Add member" }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(stored()).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
  });

  test("a lower-case PAN is kept in capitals; slab as a fraction; empty PAN stores none", async () => {
    const { user, onClose } = open(1);
    await user.type(screen.getByLabelText("Full name"), "  Vikram Rao ");
    await user.type(screen.getByLabelText(/^PAN/), "abcde1234fxyz");
    expect(screen.getByLabelText(/^PAN/)).toHaveValue("ABCDE1234F");
    await user.selectOptions(screen.getByLabelText("Relation"), "Son");
    await user.selectOptions(screen.getByLabelText("Income-tax slab"), "30%");
    await user.selectOptions(screen.getByLabelText("Tax residency"), "nri");
    await user.click(screen.getByRole("button", { name: "Add member" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(stored()).toEqual([
      { name: "Vikram Rao", relation: "Son", dob: null, pan: "ABCDE1234F", color: MEMBER_COLORS[1], residency: "nri", tax_slab: 0.3, sort: 1 },
    ]);
  });

  test("editing is titled by the name it had and keeps an unset relation unset", async () => {
    ledger.db.prepare("INSERT INTO members(name, relation, pan, sort) VALUES ('Meera', NULL, 'ABCDE1234F', 3)").run();
    const member = ledger.db.prepare("SELECT * FROM members").get() as never;
    const onClose = vi.fn();
    renderPage(<MemberForm member={member} memberCount={1} onClose={onClose} />);
    const user = userEvent.setup();
    expect(screen.getByRole("dialog", { name: "Edit Meera" })).toBeInTheDocument();
    expect(screen.getByLabelText("Relation")).toHaveValue("Other");
    await user.clear(screen.getByLabelText(/^PAN/));
    await user.clear(screen.getByLabelText("Full name"));
    await user.type(screen.getByLabelText("Full name"), "Meera Rao");
    expect(screen.getByRole("dialog", { name: "Edit Meera" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(stored()).toEqual([{ name: "Meera Rao", relation: null, dob: null, pan: null, color: null, residency: "resident", tax_slab: null, sort: 3 }]);
  });
});
