import { expiringSoon, isExpired, missingEssentials, titleFromFileName } from "./documents";

test.each([
  ["Term policy.2024.pdf", "Term policy.2024"],
  ["passport.jpeg", "passport"],
  ["README", "README"],
  [".hidden", ".hidden"],
])("the title of %j is %j", (name, title) => expect(titleFromFileName(name)).toBe(title));

test("expiring: today and the past count, earliest first; a day past 90 does not", () => {
  const docs = [
    { id: 1, expiry_date: "2027-03-16" },
    { id: 2, expiry_date: "2026-12-16" },
    { id: 3, expiry_date: "2026-12-15" },
    { id: 4, expiry_date: "2027-03-17" },
    { id: 5, expiry_date: null },
  ];
  expect(expiringSoon(docs, "2026-12-16").map((d) => d.id)).toEqual([3, 2, 1]);
  expect([isExpired("2026-12-16", "2026-12-16"), isExpired("2026-12-15", "2026-12-16")]).toEqual([false, true]);
});

test("essentials missing", () => {
  expect(missingEssentials([{ category: "Identity" }, { category: "Tax" }])).toEqual(["Insurance", "Property", "Wills & nominations"]);
  expect(missingEssentials(["Identity", "Insurance", "Property", "Wills & nominations"].map((category) => ({ category })))).toEqual([]);
});
