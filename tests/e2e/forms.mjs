// Working forms the way a person does: a control by its visible label, a dialog by its title,
// dates typed in the default day/month/year format, and dates relative to today.
import { xq } from "./harness.mjs";

const pad = (n) => String(n).padStart(2, "0");
export const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** Today moved by days, months and years, as "YYYY-MM-DD". */
export function shift({ days = 0, months = 0, years = 0 }) {
  const d = new Date();
  d.setFullYear(d.getFullYear() + years, d.getMonth() + months, d.getDate() + days);
  return iso(d);
}

export const typed = (date) => `${date.slice(8, 10)}/${date.slice(5, 7)}/${date.slice(0, 4)}`;
export const TAB = "\uE004";

/** The control a visible label names (the label's own text, "(optional)" and all). */
export const field = (label) => `//*[@id=string(//label[starts-with(normalize-space(), ${xq(label)})]/@for)]`;
export const dialog = (title) => `//*[@role='dialog'][.//h2[normalize-space()=${xq(title)}]]`;
export const fill = (app, label, text) => app.type(field(label), text);
export const fillDate = (app, label, date) => app.type(field(label), `${typed(date)}${TAB}`);

export async function pressIn(app, scope, text) {
  await app.click(await app.findX(`${scope}//button[normalize-space()=${xq(text)}]`));
}

export const textOf = (app, css) => app.exec("return document.querySelector(arguments[0])?.innerText ?? ''", css);
