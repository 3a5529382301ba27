import { render } from "@testing-library/react";
import { buildPortfolio } from "@/engines/portfolio";
import { asset, emptySnapshot } from "@/test/ledgerSnapshot";
import { fixedColumns } from "./fixedColumns";
import { fixedRow, ROW_KIND } from "./fixedRow";

const TODAY = "2025-06-30";

function rowOf(id: number, type: string, data: Record<string, unknown>) {
  const p = buildPortfolio(emptySnapshot({ assets: [asset(id, type, data)] }), null, TODAY);
  return fixedRow([...p.manual, ...p.closedManual][0], TODAY, {}, () => NaN);
}

function gainCell(type: string, rows: ReturnType<typeof rowOf>[]) {
  const col = fixedColumns(ROW_KIND[type], type).find((c) => c.key === "gain")!;
  const one = render(<>{col.render(rows[0])}</>).container;
  const total = render(<>{col.total!(rows)}</>).container;
  return { one, total };
}

test.each<[string, string, Record<string, unknown>, string, string]>([
  // Interest so far on an FD: ₹100,000 at 7% compounded quarterly for half a year.
  ["an FD's interest", "fd", { principal: 100000, rate: 7, start: "2024-12-30", maturity: "2025-12-30", compounding: "quarterly", tds_from: "none" }, "Interest", "up"],
  ["a PPF's gain over what went in", "ppf", { balance: 600000, contributed: 500000, as_of: "2025-03-31", opened: "2015-05-10" }, "Gain", "up"],
  ["an NPS account below what went in", "nps", { balance: 90000, contributed: 100000, as_of: "2025-06-30" }, "Gain", "dn"],
])("%s shows its amount, not only the arrow", (_, type, data, label, cls) => {
  const rows = [rowOf(1, type, data)];
  expect(fixedColumns(ROW_KIND[type], type).find((c) => c.key === "gain")!.label).toBe(label);
  const { one, total } = gainCell(type, rows);
  const amount = `₹${Math.round(Math.abs(rows[0].gain)).toLocaleString("en-IN")}`;
  expect(Math.abs(rows[0].gain)).toBeGreaterThan(1);
  expect(one.querySelector(`.${cls}`)?.textContent).toBe(amount);
  expect(total.querySelector(`.${cls}`)?.textContent).toBe(amount);
});

test("the total of the gain column adds the rows' amounts with their signs", () => {
  const up = rowOf(1, "epf", { balance: 120000, contributed: 100000, as_of: "2025-06-30" });
  const down = rowOf(2, "epf", { balance: 45000, contributed: 50000, as_of: "2025-06-30" });
  const { total } = gainCell("epf", [up, down]);
  expect(total.textContent).toBe(`₹${Math.round(up.gain + down.gain).toLocaleString("en-IN")}`);
  expect(total.querySelector(".up")).not.toBeNull();
});
