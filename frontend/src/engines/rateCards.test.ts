import {
  addTenor,
  bankKey,
  bestSlab,
  BUILTIN_BANKS,
  cardFromEditor,
  cardInForce,
  cardScheme,
  cardUnconfirmed,
  findBank,
  mergeRateCards,
  newestCard,
  parseTenor,
  parseUserCards,
  publishedMethod,
  replaceUserCard,
  slabCovers,
  slabLabel,
  tenorLabel,
  withPublishedDayCount,
  type Bank,
  type EditorRow,
  type RateCard,
  type RateSlab,
  type UserCard,
} from "./rateCards";
import { addDays } from "./dates";

const bank = (key: string) => BUILTIN_BANKS.find((b) => b.bank === key)!;

describe("tenors", () => {
  test.each([
    ["7d", { y: 0, m: 0, d: 7 }],
    ["6m1d", { y: 0, m: 6, d: 1 }],
    ["1y16d", { y: 1, m: 0, d: 16 }],
    ["400d", { y: 0, m: 0, d: 400 }],
    ["1Y 6M", { y: 1, m: 6, d: 0 }],
    ["18m", { y: 0, m: 18, d: 0 }],
    ["10y", { y: 10, m: 0, d: 0 }],
  ])("%s parses", (text, tenor) => expect(parseTenor(text)).toEqual(tenor));

  test.each(["1.5y", "one year", "", "d", "6d1m", "1 y 2 x"])("%s is not a tenor", (text) => expect(parseTenor(text)).toBeNull());

  test("a tenor is added as months, then days", () => {
    expect(addTenor("2024-01-31", "1m1d")).toBe("2024-03-01");
    expect(addTenor("2024-03-15", "1y16d")).toBe("2025-03-31");
    expect(addTenor("2024-03-15", "soon")).toBe("2024-03-15");
  });

  test("labels", () => {
    expect(tenorLabel("2y1d")).toBe("2 years 1 day");
    expect(tenorLabel("1y6m")).toBe("1 year 6 months");
    expect(tenorLabel("forever")).toBe("forever");
    expect(slabLabel({ from: "1y", to: "2y", to_exclusive: true, rate: 6.6 })).toBe("1 year to under 2 years");
    expect(slabLabel({ from: "444d", to: "444d", rate: 7.05 })).toBe("444 days");
  });
});

describe("slabs over a deposit's term", () => {
  const band = { from: "1y", to: "2y", to_exclusive: true, rate: 6.6 };
  test.each([
    [band, "2025-03-15", true],
    [band, "2026-03-15", false],
    [{ ...band, to_exclusive: false }, "2026-03-15", true],
    [band, "2025-03-14", false],
  ])("%o maturing %s", (slab, maturity, covers) => expect(slabCovers(slab, "2024-03-15", maturity)).toBe(covers));

  test("the best rate is the highest covering slab, the first of equals", () => {
    const card: RateCard = {
      scheme: "domestic",
      effective: "2023-04-12",
      effective_basis: "stated",
      slabs: [
        { from: "1y", to: "2y", to_exclusive: true, rate: 6.8 },
        { from: "400d", to: "400d", rate: 7.1, special: "Amrit Kalash" },
        { from: "1y", to: "400d", rate: 6.8 },
      ],
    };
    expect(bestSlab(card, "2023-05-01", "2024-06-04")?.special).toBe("Amrit Kalash");
    expect(bestSlab(card, "2023-05-01", "2024-06-03")).toBe(card.slabs[0]);
    expect(bestSlab(card, "2023-05-01", "2023-06-01")).toBeNull();
  });

  test("the SBI card of Amrit Kalash's days offers it on a 400-day deposit", () => {
    const card = cardInForce(bank("sbi"), "domestic", "2023-05-01")!;
    expect(card.effective).toBe("2023-04-12");
    const slab = bestSlab(card, "2023-05-01", addTenor("2023-05-01", "400d"))!;
    expect([slab.special, slab.rate]).toEqual(["Amrit Kalash", 7.1]);
    // Between its two runs the special tenor was not offered.
    expect(bestSlab(cardInForce(bank("sbi"), "domestic", "2023-04-05")!, "2023-04-05", addTenor("2023-04-05", "400d"))?.special).toBeUndefined();
  });
});

describe("finding a deposit's bank", () => {
  test.each([
    ["HDFC Bank Ltd", "hdfc"],
    ["The HDFC Bank Limited", "hdfc"],
    ["SBI Life", "sbi"],
    ["State Bank of India, Koramangala", "sbi"],
    ["Kotak Mahindra Bank", "kotak"],
    ["Axis Bank", null],
    ["sbicard", null],
    ["  ", null],
  ])("%s finds %s", (text, key) => expect(findBank(text, BUILTIN_BANKS)?.bank ?? null).toBe(key));

  test("the longest name wins across banks", () => {
    const banks: Bank[] = [
      { bank: "state", name: "State Co-op", aliases: ["state"], cards: [] },
      ...BUILTIN_BANKS,
    ];
    expect(findBank("State Bank of India", banks)?.bank).toBe("sbi");
  });
});

describe("the card in force", () => {
  const b: Bank = {
    bank: "x",
    name: "X",
    aliases: [],
    cards: [
      { scheme: "domestic", effective: "2024-01-01", effective_basis: "stated", slabs: [{ from: "1y", to: "2y", rate: 7 }] },
      { scheme: "domestic", effective: "2024-06-01", effective_basis: "stated", slabs: [] },
      { scheme: "nre", effective: "2024-03-01", effective_basis: "stated", slabs: [{ from: "1y", to: "2y", rate: 6 }], seen_until: "2024-09-30" },
    ],
  };
  test.each([
    ["domestic", "2023-12-31", null],
    ["domestic", "2024-01-01", "2024-01-01"],
    ["domestic", "2024-05-31", "2024-01-01"],
    // A card that was not found hides the older one instead of standing in for it.
    ["domestic", "2024-07-01", null],
    ["nre", "2025-01-01", "2024-03-01"],
  ] as const)("%s on %s", (scheme, date, effective) => expect(cardInForce(b, scheme, date)?.effective ?? null).toBe(effective));

  test("the newest card with slabs, and cards seen no longer", () => {
    expect(newestCard(b, "domestic")?.effective).toBe("2024-01-01");
    expect(cardUnconfirmed(b.cards[2], "2024-09-30")).toBe(false);
    expect(cardUnconfirmed(b.cards[2], "2024-10-01")).toBe(true);
    expect(cardUnconfirmed(b.cards[0], "2030-01-01")).toBe(false);
  });

  test.each([
    [{}, "domestic"],
    [{ account_kind: "nro" }, "domestic"],
    [{ account_kind: "nre" }, "nre"],
    [{ account_kind: "fcnr" }, null],
  ])("the scheme of %o is %s", (data, scheme) => expect(cardScheme(data)).toBe(scheme));
});

describe("the built-in cards", () => {
  test("ship the three banks' files with their extra aliases", () => {
    expect(BUILTIN_BANKS.map((b) => [b.bank, b.name, b.cards.length])).toEqual([
      ["hdfc", "HDFC Bank", 24],
      ["kotak", "Kotak Mahindra Bank", 28],
      ["sbi", "State Bank of India", 32],
    ]);
    expect(bank("sbi").aliases).toEqual(expect.arrayContaining(["state bank", "state bank of india"]));
  });

  test("every slab's lengths are tenors and every rate is a percentage", () => {
    for (const b of BUILTIN_BANKS) {
      for (const card of b.cards) {
        expect(card.source).toMatch(/^https?:\/\//);
        for (const s of card.slabs) {
          expect(parseTenor(s.from) && parseTenor(s.to), `${b.bank} ${card.effective} ${s.from}-${s.to}`).toBeTruthy();
          expect(s.rate).toBeGreaterThan(0);
          expect(s.rate).toBeLessThan(20);
        }
      }
    }
  });

  // A deposit must fall into exactly one regular band whatever day it starts, so the bands of
  // every card follow each other without a gap or an overlap (special tenors lie on top).
  test.each(["2023-01-01", "2024-01-31", "2024-02-29", "2025-03-31"])("regular bands join end to start for a deposit from %s", (start) => {
    const faults: string[] = [];
    for (const b of BUILTIN_BANKS) {
      for (const card of b.cards) {
        const regular = card.slabs.filter((s) => !s.special);
        const where = (s: RateSlab) => `${b.bank} ${card.scheme} ${card.effective} ${s.from}-${s.to}`;
        regular.forEach((s, i) => {
          if (addTenor(start, s.from) > addTenor(start, s.to)) faults.push(`${where(s)} ends before it starts`);
          const next = regular[i + 1];
          if (!next) return;
          const end = addTenor(start, s.to);
          const nextStart = s.to_exclusive ? end : addDays(end, 1);
          if (addTenor(start, next.from) !== nextStart) faults.push(`${where(s)} then ${next.from}`);
        });
      }
    }
    expect(faults).toEqual([]);
  });

  test("cards are dated, oldest first within a scheme, one per day", () => {
    for (const b of BUILTIN_BANKS) {
      for (const scheme of ["domestic", "nre"] as const) {
        const days = b.cards.filter((c) => c.scheme === scheme).map((c) => c.effective);
        for (const day of days) expect(day, `${b.bank} ${scheme}`).toMatch(/^\d{4}-\d{2}-\d{2}$/);
        expect(days, `${b.bank} ${scheme}`).toEqual([...new Set(days)].sort());
      }
      for (const card of b.cards) {
        expect(["stated", "snapshot"], `${b.bank} ${card.effective}`).toContain(card.effective_basis);
        if (card.seen_until) expect(card.seen_until > card.effective, `${b.bank} ${card.effective} seen until`).toBe(true);
      }
    }
  });

  test("only HDFC publishes a day count, which an FD without its own takes", () => {
    expect(publishedMethod("HDFC Bank, MG Road", BUILTIN_BANKS)).toMatchObject({ day_count: "actual_366", bank: "HDFC Bank" });
    expect(publishedMethod("SBI", BUILTIN_BANKS)).toBeNull();
    expect(withPublishedDayCount("fd", "HDFC Bank", { principal: 1 })).toEqual({ principal: 1, _day_count: "actual_366" });
    const own = { day_count: "periodic" };
    expect(withPublishedDayCount("fd", "HDFC Bank", own)).toBe(own);
    const rd = { principal: 1 };
    expect(withPublishedDayCount("rd", "HDFC Bank", rd)).toBe(rd);
  });
});

describe("the user's cards", () => {
  const mine: UserCard = {
    bank: "hdfc",
    scheme: "domestic",
    effective: "2024-07-24",
    effective_basis: "user",
    slabs: [{ from: "1y", to: "2y", to_exclusive: true, rate: 6.9 }],
  };

  test("a user card replaces the built-in card of its day and sits among the others by date", () => {
    const hdfc = mergeRateCards(BUILTIN_BANKS, [mine]).find((b) => b.bank === "hdfc")!;
    const domestic = hdfc.cards.filter((c) => c.scheme === "domestic");
    const { bank: _key, ...card } = mine;
    expect(domestic.filter((c) => c.effective === "2024-07-24")).toEqual([{ ...card, user: true }]);
    expect(domestic.map((c) => c.effective)).toEqual([...domestic.map((c) => c.effective)].sort());
    expect(hdfc.cards.length).toBe(bank("hdfc").cards.length);
    expect(hdfc.cards.findIndex((c) => c.scheme === "nre")).toBeGreaterThan(hdfc.cards.findIndex((c) => c.scheme === "domestic"));
    // The built-in list itself is left as it was.
    expect(bank("hdfc").cards.some((c) => c.user)).toBe(false);
  });

  test("a bank only user cards name comes after the built-in ones, named by the first card", () => {
    const key = bankKey("  IDFC First Bank!! ");
    expect(key).toBe("idfc-first-bank");
    const banks = mergeRateCards(BUILTIN_BANKS, [
      { ...mine, bank: key, bank_name: "IDFC First Bank", effective: "2025-01-01" },
      { ...mine, bank: key, effective: "2024-01-01" },
    ]);
    expect(banks.map((b) => b.bank)).toEqual(["hdfc", "kotak", "sbi", key]);
    expect(banks[3]).toMatchObject({ name: "IDFC First Bank", aliases: [] });
    expect(banks[3].cards.map((c) => c.effective)).toEqual(["2024-01-01", "2025-01-01"]);
    expect(findBank("IDFC First Bank Ltd", banks)?.bank).toBe(key);
  });

  test("saving replaces the card of the same bank, scheme and day; removing drops it", () => {
    const other = { ...mine, scheme: "nre" as const };
    const edited = { ...mine, slabs: [{ from: "1y", to: "2y", rate: 7 }] };
    expect(replaceUserCard([mine, other], edited)).toEqual([other, edited]);
    expect(replaceUserCard([mine, other], mine, true)).toEqual([other]);
  });

  test.each(["{}", "not json", "", null, "[1, null, {\"bank\":\"x\"}]"])("the setting %s reads leniently", (text) => {
    expect(parseUserCards(text)).toEqual(text?.startsWith("[") ? [{ bank: "x" }] : []);
  });
});

describe("saving a card from the editor", () => {
  const row = (from: string, to: string, rate: string, exclusive = false, special = ""): EditorRow => ({ from, to, rate, exclusive, special });
  const base = { bank: "hdfc", scheme: "domestic" as const, effective: "2025-01-01" };

  test("empty rows are skipped; `to` defaults to `from`", () => {
    expect(cardFromEditor({ ...base, rows: [row("2y", "3y", "6.6", true), row("", "", ""), row(" 444d ", "", "7.05", false, " Amrit ")] })).toEqual({
      ...base,
      effective_basis: "user",
      slabs: [
        { from: "2y", to: "3y", to_exclusive: true, rate: 6.6 },
        { from: "444d", to: "444d", rate: 7.05, special: "Amrit" },
      ],
    });
  });

  test.each([
    [{ bank: "", newBankName: " " }, [row("1y", "2y", "7")], "Name the bank"],
    [{ effective: "" }, [row("1y", "2y", "7")], "Enter the date the card took effect"],
    [{}, [row("", "", ""), row("1.5y", "2y", "7")], "Row 2: write lengths like 1y, 15m, 2y1d or 400d"],
    [{}, [row("1y", "2y", "66")], "Row 1: enter the rate as a percentage, like 6.60"],
    [{}, [row("1y", "2y", "0")], "Row 1: enter the rate as a percentage, like 6.60"],
    [{}, [row("1y", "2y", "")], "Row 1: enter the rate as a percentage, like 6.60"],
    [{}, [row("", "", "")], "Add at least one rate"],
  ])("%o %o → %s", (over, rows, message) => expect(cardFromEditor({ ...base, ...over, rows })).toBe(message));

  test("another bank gets its key and typed name", () => {
    expect(cardFromEditor({ ...base, bank: "", newBankName: " IDFC First Bank ", rows: [row("1y", "2y", "7")] })).toMatchObject({
      bank: "idfc-first-bank",
      bank_name: "IDFC First Bank",
    });
  });
});
