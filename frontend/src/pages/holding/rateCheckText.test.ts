import type { Bank, RateCard } from "@/engines/rateCards";
import { checkTerm, renewalAdvice } from "@/engines/rateCheck";
import { renewalLine, verdictText } from "./rateCheckText";

const card = (effective: string, rate: number, over: Partial<RateCard> = {}): RateCard => ({
  scheme: "domestic",
  effective,
  effective_basis: "stated",
  slabs: [{ from: "1y", to: "2y", to_exclusive: true, rate }],
  ...over,
});
const bank = (key: string, name: string, cards: RateCard[]): Bank => ({ bank: key, name, aliases: [], cards });
const term = (rate: number, start: string) => ({ start, maturity: start.replace(/^\d{4}/, (y) => String(Number(y) + 1)), rate });

describe("a term's verdict", () => {
  test.each<[string, RateCard, number, string]>([
    ["a current card", card("2025-09-01", 7.2), 7.0, "0.20% below the card"],
    ["a card from 2022", card("2022-01-01", 7.2), 7.0, "0.20% below the card (card of 1 Jan 2022; rates may have changed since)"],
    ["a card last seen before the term", card("2025-09-01", 7.2, { seen_until: "2025-10-31" }), 7.0, "0.20% below the card (card of 31 Oct 2025; rates may have changed since)"],
    ["the best on an old card", card("2022-01-01", 7.0), 7.0, "Best on offer (card of 1 Jan 2022; rates may have changed since)"],
  ])("against %s", (_, c, rate, text) => {
    const b = bank("home", "Home Bank", [c]);
    expect(verdictText(checkTerm(0, term(rate, "2026-01-15"), b, "domestic", [b]))).toBe(text);
  });
});

describe("the renewal line", () => {
  const TODAY = "2026-12-16";
  test.each<[string, RateCard, string]>([
    ["from a current card", card("2026-11-04", 7.1), "1 year at 7.10%: pays the most at Own Bank."],
    ["from a June 2024 card", card("2024-06-05", 7.1), "1 year at 7.10%: pays the most at Own Bank. From the card of 5 Jun 2024; rates may have changed since."],
    ["from a card checked five months ago", card("2026-07-01", 7.1), "1 year at 7.10%: pays the most at Own Bank. Card last checked 1 Jul 2026."],
  ])("%s", (_, c, text) => {
    const own = bank("own", "Own Bank", [c]);
    const line = renewalLine(renewalAdvice(TODAY, 1000, own, "domestic", [own])!, own, TODAY)!;
    expect(`${line.lead}:${line.rest}`).toBe(text);
  });

  test("a bank known only from a June 2024 card does not pay more elsewhere", () => {
    const own = bank("own", "Own Bank", [card("2026-11-04", 7.0)]);
    const kotak = bank("kotak", "Kotak Mahindra Bank", [card("2024-06-05", 7.4)]);
    const fresh = bank("fresh", "Fresh Bank", [card("2026-10-01", 7.25)]);
    const line = renewalLine(renewalAdvice(TODAY, 1000, own, "domestic", [own, kotak, fresh])!, own, TODAY)!;
    expect(line.rest).toBe(" pays the most at Own Bank; Fresh Bank pays 7.25% for the same length.");
  });
});
