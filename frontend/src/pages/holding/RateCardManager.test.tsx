import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { withLedger } from "@/test/fakeShell";
import { renderInApp } from "@/pages/assets/testPage";
import { RateCardManager } from "./RateCardManager";

const ledger = withLedger();
const cards = () => JSON.parse((ledger.db.prepare("SELECT value FROM settings WHERE key = 'fd_rate_cards'").get() as { value: string }).value);

test("a bundled card's source is text with a copy action, never a link", async () => {
  const user = userEvent.setup();
  const writeText = vi.fn(async () => {});
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  renderInApp(<RateCardManager bank="hdfc" scheme="domestic" onClose={() => {}} />);
  const dialog = await screen.findByRole("dialog", { name: "FD rate cards" });
  const first = (await within(dialog).findAllByText("Bundled"))[0].closest("tr")!;
  await user.click(first);
  const copy = await within(dialog).findByRole("button", { name: "Copy source link" });
  expect(dialog.querySelector("a")).toBeNull();
  await user.click(copy);
  expect(writeText).toHaveBeenCalledWith(expect.stringMatching(/^https?:\/\//));
  expect(await screen.findByText("Source link copied")).toBeInTheDocument();
});

test("a card for a bank without cards: a bad row is refused, then the card is added beside one saved meanwhile", async () => {
  const user = userEvent.setup();
  const onClose = vi.fn();
  renderInApp(<RateCardManager scheme="domestic" newBankName="Axis Bank" onClose={onClose} />);
  const editor = await screen.findByRole("dialog", { name: "Add a rate card" });
  // Another window saves a card while this one is open.
  ledger.db
    .prepare("INSERT INTO settings(key, value) VALUES ('fd_rate_cards', ?)")
    .run(JSON.stringify([{ bank: "sbi", scheme: "domestic", effective: "2025-01-01", effective_basis: "user", slabs: [{ from: "1y", to: "1y", rate: 6.5 }] }]));
  await user.type(within(editor).getByLabelText("Row 1 rate"), "66");
  await user.click(within(editor).getByRole("button", { name: "Save card" }));
  expect(await within(editor).findByRole("alert")).toHaveTextContent("Row 1: enter the rate as a percentage, like 6.60");
  await user.clear(within(editor).getByLabelText("Row 1 rate"));
  await user.type(within(editor).getByLabelText("Row 1 rate"), "7.1");
  for (const n of [4, 3, 2]) await user.click(within(editor).getByRole("button", { name: `Remove row ${n}` }));
  await user.click(within(editor).getByRole("button", { name: "Save card" }));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  const saved = cards();
  expect(saved.map((c: { bank: string }) => c.bank)).toEqual(["sbi", "axis-bank"]);
  expect(saved[1]).toMatchObject({ bank_name: "Axis Bank", scheme: "domestic", effective_basis: "user", slabs: [{ from: "1y", to: "2y", to_exclusive: true, rate: 7.1 }] });
});
