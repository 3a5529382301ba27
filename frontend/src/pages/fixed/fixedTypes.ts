/** The headings, nouns and short labels of each fixed-income type's block. */

export interface FixedBlock {
  title: string;
  sub: string;
  nouns: [string, string];
  short: string;
}

export const FIXED_BLOCKS: Readonly<Record<string, FixedBlock>> = {
  fd: { title: "Fixed deposits", sub: "Bank and company deposits", nouns: ["deposit", "deposits"], short: "Fixed deposits" },
  small_saving: {
    title: "Post office schemes",
    sub: "NSC 7.7 · KVP 7.5 · SCSS 8.2 · POMIS 7.4 (Oct–Dec 2026)",
    nouns: ["scheme", "schemes"],
    short: "Post office",
  },
  rd: { title: "Recurring deposits", sub: "Monthly instalments, compounded quarterly", nouns: ["deposit", "deposits"], short: "RDs" },
  bond: { title: "Bonds", sub: "RBI Floating Rate, 54EC, corporate and tax-free bonds", nouns: ["bond", "bonds"], short: "Bonds" },
  epf: { title: "Employees' Provident Fund", sub: "Rolled forward from your last balance", nouns: ["account", "accounts"], short: "EPF" },
  ppf: { title: "Public Provident Fund", sub: "15-year lock-in · ₹1.5 L yearly limit", nouns: ["account", "accounts"], short: "PPF" },
  nps: { title: "National Pension System", sub: "Market-linked · from your statements, rolled forward", nouns: ["account", "accounts"], short: "NPS" },
  ssy: { title: "Sukanya Samriddhi", sub: "For a daughter under 10 · 21-year term", nouns: ["account", "accounts"], short: "Sukanya" },
  annuity: {
    title: "Pensions & annuities",
    sub: "PMVVY and insurer annuities: a fixed income for life or a term",
    nouns: ["annuity", "annuities"],
    short: "Annuities",
  },
  apy: { title: "Atal Pension Yojana", sub: "Guaranteed pension from 60", nouns: ["account", "accounts"], short: "APY" },
  savings: { title: "Bank & cash", sub: "Savings balances, updated by you", nouns: ["account", "accounts"], short: "Bank & cash" },
};
