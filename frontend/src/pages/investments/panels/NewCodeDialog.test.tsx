import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { NewCodeDialog } from "./NewCodeDialog";

describe.skipIf(!haveSchema)("the new-code dialog", () => {
  const ledger = withLedger();
  const instrument = { id: 1, name: "Tata Motors Ltd", symbol: "TATAMOTORS.NS", data: null };

  beforeEach(() => {
    ledger.db.prepare("INSERT INTO instruments(id, kind, name, symbol) VALUES (1, 'stock', 'Tata Motors Ltd', 'TATAMOTORS.NS')").run();
    ledger.shell.handlers.market_quotes = ({ symbols }) =>
      (symbols as string[]).map((symbol) => ({ symbol, price: symbol === "TMPV.NS" ? 410.5 : null, prev_close: null, currency: "INR", date: null, error: null }));
    // The background refresh after a switch has nothing to do here.
    ledger.shell.handlers.market_amfi_sync = () => 0;
  });

  function open() {
    const onSaved = vi.fn();
    const onClose = vi.fn();
    const user = userEvent.setup();
    renderPage(<NewCodeDialog instrument={instrument} onClose={onClose} onSaved={onSaved} />);
    return { user, onSaved, onClose, field: screen.getByLabelText("NSE code (or a Yahoo code)") };
  }
  const symbol = () => (ledger.db.prepare("SELECT symbol FROM instruments WHERE id = 1").get() as { symbol: string }).symbol;

  test("a lower-case exchange code becomes its upper-case .NS code, is checked, then used", async () => {
    const { user, field, onSaved, onClose } = open();
    expect(screen.getByRole("button", { name: "Use code" })).toBeDisabled();
    await user.type(field, "tmpv");
    expect(screen.getByRole("button", { name: "Use TMPV.NS" })).toBeEnabled();
    await user.type(field, "{Enter}");
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(ledger.shell.called("market_quotes")[0]).toEqual({ symbols: ["TMPV.NS"] });
    expect(symbol()).toBe("TMPV.NS");
    expect(onClose).toHaveBeenCalled();
    expect(await screen.findByText("Tata Motors Ltd now uses TMPV.NS")).toBeInTheDocument();
  });

  test("a code without a price is refused with the service's word and nothing changes", async () => {
    const { user, field, onSaved } = open();
    await user.type(field, "^nsei{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("Yahoo has no price for ^NSEI either. Check the code on nseindia.com.");
    expect(ledger.shell.called("market_quotes")[0]).toEqual({ symbols: ["^NSEI"] });
    expect(onSaved).not.toHaveBeenCalled();
    expect(symbol()).toBe("TATAMOTORS.NS");
  });

  test.each(["tm pv", "a/b", "x".repeat(28), "tmpv;drop"])("%j never reaches the quotes service", async (typed) => {
    const { user, field } = open();
    await user.type(field, `${typed}{Enter}`);
    expect(screen.getByRole("alert")).toHaveTextContent("Use letters, digits and . ^ = & - only, up to 30 characters");
    expect(screen.getByRole("button", { name: /^Use / })).toBeDisabled();
    expect(ledger.shell.called("market_quotes")).toEqual([]);
  });
});
