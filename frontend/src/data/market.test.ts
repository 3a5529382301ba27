import { installFakeShell, type FakeShell } from "@/test/fakeShell";
import { market } from "./market";

describe("market search and day's high", () => {
  let shell: FakeShell;
  afterEach(() => shell.remove());

  it("sends the query by name and passes the hits through", async () => {
    const hit = { symbol: "INFY.NS", name: "Infosys Limited", exchange: "NSE", kind: "EQUITY" };
    shell = installFakeShell({ market_search: () => [hit] });
    expect(await market.search("infosys")).toEqual([hit]);
    expect(shell.called("market_search")).toEqual([{ query: "infosys" }]);
  });

  it.each([
    ["a point", { date: "2018-01-31", nav: 1185.4 }, { date: "2018-01-31", nav: 1185.4 }],
    ["nothing in the window", null, null],
  ])("the day's high: %s", async (_, reply, expected) => {
    shell = installFakeShell({ market_price_high_on: () => reply });
    expect(await market.priceHighOn("INFY.NS", "2018-01-31")).toEqual(expected);
    expect(shell.called("market_price_high_on")).toEqual([{ symbol: "INFY.NS", date: "2018-01-31" }]);
  });

  it("reads a reply that is no list as no hits", async () => {
    shell = installFakeShell({ market_search: () => null });
    expect(await market.search("x")).toEqual([]);
  });
});
