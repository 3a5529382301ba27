import {
  detectMonthlySip,
  dueInstalments,
  firstInstalment,
  instalmentAmount,
  instalmentDates,
  nextInstalment,
  reconcileInstalments,
  sipFromRow,
  type SipPlan,
  type SipTxn,
} from "./sips";

const plan = (over: Partial<SipPlan> = {}): SipPlan => ({
  id: 1,
  instrumentId: 1,
  memberId: 1,
  folio: null,
  amount: 5000,
  frequency: "monthly",
  day: 5,
  start: "2025-01-01",
  end: null,
  status: "active",
  generatedThrough: null,
  stepUp: 0,
  ...over,
});

describe("instalment dates", () => {
  test.each<[Partial<SipPlan>, string]>([
    [{ day: 5, start: "2025-01-29" }, "2025-02-05"],
    [{ day: 31, start: "2025-01-01" }, "2025-01-28"],
    [{ day: 0, start: "2025-01-02" }, "2025-02-01"],
    [{ day: 5, start: "2025-01-05" }, "2025-01-05"],
    [{ frequency: "weekly", day: 5, start: "2025-01-29" }, "2025-01-29"],
  ])("%j starts on %s", (over, first) => {
    expect(firstInstalment(plan(over))).toBe(first);
  });

  test("a day-31 plan runs on the 28th every month, up to its end", () => {
    expect(instalmentDates(plan({ day: 31, end: "2025-04-10" }), "2025-01-01", "2025-12-31")).toEqual([
      "2025-01-28",
      "2025-02-28",
      "2025-03-28",
    ]);
  });

  test("quarterly and weekly steps; dates before `from` are left out", () => {
    expect(instalmentDates(plan({ frequency: "quarterly" }), "2025-02-01", "2025-12-31")).toEqual(["2025-04-05", "2025-07-05", "2025-10-05"]);
    expect(instalmentDates(plan({ frequency: "weekly", start: "2025-01-01" }), "2025-01-02", "2025-01-22")).toEqual([
      "2025-01-08",
      "2025-01-15",
      "2025-01-22",
    ]);
  });

  test("a 10 % step-up applies from the first instalment's anniversary", () => {
    const p = plan({ start: "2024-03-05", stepUp: 0.1, amount: 1000 });
    expect(instalmentAmount(p, "2025-03-04")).toBe(1000);
    expect(instalmentAmount(p, "2025-03-05")).toBe(1100);
    expect(instalmentAmount(p, "2027-03-05")).toBe(1331);
  });

  test("due instalments start after the mark and need an active plan", () => {
    const p = plan({ generatedThrough: "2025-02-05" });
    expect(dueInstalments(p, "2025-04-05").map((d) => d.date)).toEqual(["2025-03-05", "2025-04-05"]);
    expect(dueInstalments({ ...p, status: "paused" }, "2025-04-05")).toEqual([]);
    expect(nextInstalment(p, "2025-04-05")).toEqual({ date: "2025-05-05", amount: 5000 });
    expect(nextInstalment({ ...p, status: "stopped" }, "2025-04-05")).toBeNull();
  });

  test("a row reads with its defaults; a broken data text means no step-up", () => {
    expect(sipFromRow({ id: 3, instrument_id: 4, member_id: 5, amount: "x", day: 0, start: "2025-01-01", frequency: "yearly", status: "odd", data: "{oops" })).toMatchObject({
      amount: 0,
      day: 1,
      frequency: "monthly",
      status: "active",
      stepUp: 0,
      folio: null,
      end: null,
      generatedThrough: null,
    });
    expect(sipFromRow({ data: '{"stepUp":0.05}' }).stepUp).toBe(0.05);
  });
});

describe("reconciling expected instalments with real purchases", () => {
  const exp = (date: string, amount = 5000, folio: string | null = null): SipTxn => ({ date, amount, folio });
  const buy = (date: string, amount = 5000, folio: string | null = null, type = "sip"): SipTxn => ({ date, amount, folio, units: 10, type });
  const all = { from: "2025-01-01", to: "2025-03-31" };

  test.each<[string, SipTxn, "matched" | "changed" | "missed"]>([
    ["7 days off pairs", buy("2025-02-12"), "matched"],
    ["8 days off does not", buy("2025-02-13"), "missed"],
    ["3 % off the amount pairs as changed", buy("2025-02-06", 5150), "changed"],
    ["2 % off is the same", buy("2025-02-06", 5100), "matched"],
    ["another folio does not pair", buy("2025-02-05", 5000, "B"), "missed"],
    ["a bonus is no purchase", buy("2025-02-05", 5000, null, "bonus"), "missed"],
  ])("%s", (_, real, outcome) => {
    const r = reconcileInstalments([exp("2025-02-05", 5000, "A")], [real], all);
    expect(r[outcome]).toHaveLength(1);
  });

  test("two instalments compete for one purchase: the earlier one gets it", () => {
    const r = reconcileInstalments([exp("2025-02-10"), exp("2025-02-03")], [buy("2025-02-07")], { from: "", to: "" });
    expect(r.matched.map((p) => p.auto.date)).toEqual(["2025-02-03"]);
    expect(r.pending.map((p) => p.date)).toEqual(["2025-02-10"]);
  });

  test("unpaired inside the period is missed, after it pending", () => {
    const r = reconcileInstalments([exp("2025-02-05"), exp("2025-04-05")], [], all);
    expect(r.missed.map((t) => t.date)).toEqual(["2025-02-05"]);
    expect(r.pending.map((t) => t.date)).toEqual(["2025-04-05"]);
  });
});

describe("spotting a monthly plan", () => {
  const buy = (date: string, amount = 3000): SipTxn => ({ date, amount, folio: null, units: 1, type: "buy" });

  test("of two equal runs the later wins", () => {
    const r = detectMonthlySip(["2025-01-10", "2025-02-10", "2025-03-10", "2025-05-12", "2025-06-14", "2025-07-30"].map((d) => buy(d)));
    expect(r).toEqual({ amount: 3000, day: 14, since: "2025-05-12" });
  });

  test("the median of the last three amounts and days", () => {
    const r = detectMonthlySip([buy("2025-01-03", 1000), buy("2025-02-05", 2000), buy("2025-03-04", 2500), buy("2025-04-09", 2100)]);
    expect(r).toEqual({ amount: 2100, day: 5, since: "2025-01-03" });
  });

  test("fewer than three months in a row is no plan", () => {
    expect(detectMonthlySip([buy("2025-01-03"), buy("2025-02-03"), buy("2025-04-03"), buy("2025-05-03")])).toBeNull();
    expect(detectMonthlySip([buy("2025-01-03"), buy("2025-02-03")])).toBeNull();
  });
});
