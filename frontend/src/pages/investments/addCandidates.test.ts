import { describe, expect, it } from "vitest";
import { marketCandidates } from "./addCandidates";

const hits = [
  { symbol: "ABB.NS", name: "ABB India Limited", exchange: "NSI", kind: "EQUITY" },
  { symbol: "ABB.BO", name: "ABB India Limited", exchange: "BSE", kind: "EQUITY" },
  { symbol: "ABBV", name: "AbbVie Inc.", exchange: "NYQ", kind: "EQUITY" },
  { symbol: "ABEQ", name: "Absolute Select Value ETF", exchange: "PCX", kind: "ETF" },
  { symbol: "ABNB", name: "", exchange: "NMS", kind: "EQUITY" },
  { symbol: "0P0000ABCD", name: "Some Fund", exchange: "MUT", kind: "MUTUALFUND" },
  { symbol: "ABT-USD", name: "Arcblock USD", exchange: "CCC", kind: "CRYPTOCURRENCY" },
  { symbol: "BTC-INR", name: "Bitcoin INR", exchange: "CCC", kind: "CRYPTOCURRENCY" },
];

describe("marketCandidates", () => {
  it.each([
    ["in", [["ABB.NS", "stock", "INR", "IN"], ["ABB.BO", "stock", "INR", "IN"]]],
    ["intl", [["ABBV", "stock", "USD", "US"], ["ABEQ", "etf", "USD", "US"], ["ABNB", "stock", "USD", "US"]]],
    ["crypto", [["ABT-USD", "crypto", "USD", "US"], ["BTC-INR", "crypto", "INR", "US"]]],
  ] as const)("%s keeps its own hits", (kind, want) => {
    expect(marketCandidates(kind, hits).map((c) => [c.symbol, c.kind, c.currency, c.country])).toEqual(want);
  });

  it("names a hit without a name by its symbol", () => {
    expect(marketCandidates("intl", hits).find((c) => c.symbol === "ABNB")?.name).toBe("ABNB");
  });
});
