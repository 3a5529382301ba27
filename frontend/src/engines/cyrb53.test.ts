import { cyrb53 } from "./cyrb53";

describe("cyrb53", () => {
  // The published test vectors (decimal), written here in base 36 as stored.
  it.each([
    ["a", 7929297801672961],
    ["b", 8684336938537663],
    ["revenge", 4051478007546757],
    ["revenue", 8309097637345594],
  ])("hashes %j like the published function", (text, decimal) => {
    expect(cyrb53(text)).toBe(decimal.toString(36));
  });

  it("is lower-case base 36 and changes with the seed", () => {
    expect(cyrb53("INF109K01Z48|12345/67|2024-01-05")).toMatch(/^[0-9a-z]+$/);
    expect(cyrb53("a", 1)).not.toBe(cyrb53("a"));
  });
});
