import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { loadPortfolio } from "@/data/portfolio";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { CapitalGainsCard } from "./CapitalGainsCard";

describe.skipIf(!haveSchema)("the capital-gains card of a holding", () => {
  const ledger = withLedger();
  const run = (sql: string, ...params: unknown[]) => ledger.db.prepare(sql).run(...params);
  const fmv = () => (ledger.db.prepare("SELECT fmv_2018 AS v FROM instruments WHERE id = 1").get() as { v: number | null }).v;
  const category = () => (ledger.db.prepare("SELECT category AS v FROM instruments WHERE id = 1").get() as { v: string | null }).v;

  beforeEach(() => {
    run("INSERT INTO members(id, name) VALUES (1, 'Asha'), (2, 'Ravi')");
    // An equity fund bought in 2017: grandfathering needs its 31 Jan 2018 value.
    run("INSERT INTO instruments(id, kind, name, amfi_code) VALUES (1, 'mf', 'Alpha Flexi Cap Fund - Direct Plan - Growth', '100')");
    run("INSERT INTO transactions(instrument_id, member_id, date, type, units, price, amount_minor) VALUES (1, 1, '2017-06-01', 'buy', 100, 100, 1000000)");
    run("INSERT INTO prices(instrument_id, date, close, source) VALUES (1, date('now'), 250, 'AMFI')");
  });

  async function show(memberId = 1) {
    const { p } = await loadPortfolio(null);
    const position = p.positions.find((x) => x.key === `1:${memberId}`)!;
    const user = userEvent.setup();
    renderPage(<CapitalGainsCard position={position} wide={false} />);
    await screen.findByText(/lots sold oldest first/);
    return user;
  }

  test.each([
    ["no slab and no income", () => {}, "Slab 30% · assumed ·"],
    ["an income of 9,00,000 a year", () => run("INSERT INTO income(member_id, kind, name, amount, frequency, start) VALUES (1, 'salary', 'Pay', 75000, 'monthly', '2020-01-01')"), "Slab 10% · assumed from income ·"],
    ["a slab of their own", () => run("UPDATE members SET tax_slab = 0.2 WHERE id = 1"), "Slab 20% ·"],
  ])("a member with %s", async (_, arrange, text) => {
    arrange();
    await show();
    expect(screen.getByText((_, el) => el?.tagName === "SPAN" && el.textContent === `${text} change`)).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "change" })).toHaveAttribute("href", "/members");
  });

  test("choosing a class stores its override, and Auto clears it", async () => {
    const user = await show();
    const select = screen.getByLabelText("Taxed as");
    expect(within(select).getAllByRole("option").map((o) => o.textContent)).toEqual(["Auto · Equity", "Equity", "Debt", "Other fund", "Gold, silver or international ETF", "Foreign shares"]);
    await user.selectOptions(select, "debt");
    await waitFor(() => expect(category()).toBe("tax:debt"));
    await user.selectOptions(select, "");
    await waitFor(() => expect(category()).toBeNull());
  });

  test("the 31 Jan 2018 value: a typo is refused and keeps what is stored, empty clears, a number is stored", async () => {
    run("UPDATE instruments SET fmv_2018 = 150 WHERE id = 1");
    const user = await show();
    await user.click(screen.getByRole("button", { name: "Edit" }));
    const box = screen.getByLabelText("31 Jan 2018 value");
    expect(box).toHaveValue("150");

    await user.clear(box);
    await user.type(box, "12O{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("Enter the value as a number above 0, or leave the box empty to clear it");
    expect(box).toHaveAttribute("aria-invalid", "true");
    expect(fmv()).toBe(150);

    await user.clear(box);
    await user.type(box, "-5");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("alert")).toBeInTheDocument();
    expect(fmv()).toBe(150);

    await user.clear(box);
    await user.type(box, "1,234.5{Enter}");
    await waitFor(() => expect(fmv()).toBe(1234.5));
  });

  test("an empty box clears the stored value", async () => {
    run("UPDATE instruments SET fmv_2018 = 150 WHERE id = 1");
    const user = await show();
    await user.click(screen.getByRole("button", { name: "Edit" }));
    await user.clear(screen.getByLabelText("31 Jan 2018 value"));
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(fmv()).toBeNull());
  });

  test("a 2017 lot without its value asks for it; looking it up stores the day's NAV to 4 decimals", async () => {
    ledger.shell.handlers.market_mf_history = () => [
      { date: "2018-01-30", nav: 123.456789 },
      { date: "2018-02-01", nav: 124 },
    ];
    const user = await show();
    expect(screen.getByText("Grandfathering needs the 31 Jan 2018 value.")).toBeInTheDocument();
    expect(screen.getByText("FMV needed")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Look it up" }));
    await waitFor(() => expect(fmv()).toBe(123.4568));
    expect(await screen.findByText("31 Jan 2018 value: 123.46 (from 30 Jan 2018)")).toBeInTheDocument();
  });
});
