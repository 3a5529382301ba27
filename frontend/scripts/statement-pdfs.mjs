#!/usr/bin/env node
/**
 * Small text PDFs for the statement-import tests, written by hand so no
 * tool is needed: one Helvetica line per entry, 50 lines a page, and
 * optionally protected the way statements arrive (standard security
 * handler, 128-bit RC4, revision 3), so a reader must be given the password.
 *
 *   node scripts/statement-pdfs.mjs out.pdf [password] < lines.txt
 *
 * A line may be an array of texts: they are drawn left to right on one
 * baseline (in reverse order, so a reader must sort them by position),
 * each a little higher than the last as real statements often are.
 */
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const PAD = Buffer.from("28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a", "hex");
const md5 = (...parts) => {
  const h = createHash("md5");
  for (const p of parts) h.update(p);
  return h.digest();
};
function rc4(key, data) {
  const s = Array.from({ length: 256 }, (_, i) => i);
  for (let i = 0, j = 0; i < 256; i++) {
    j = (j + s[i] + key[i % key.length]) & 255;
    [s[i], s[j]] = [s[j], s[i]];
  }
  const out = Buffer.alloc(data.length);
  for (let k = 0, i = 0, j = 0; k < data.length; k++) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    [s[i], s[j]] = [s[j], s[i]];
    out[k] = data[k] ^ s[(s[i] + s[j]) & 255];
  }
  return out;
}
const padded = (password) => Buffer.concat([Buffer.from(password, "latin1"), PAD]).subarray(0, 32);
const rounds = (key, data) => {
  let out = rc4(key, data);
  for (let i = 1; i <= 19; i++) out = rc4(Buffer.from(key.map((b) => b ^ i)), out);
  return out;
};

function security(userPassword, ownerPassword, id) {
  const P = -4;
  let ownerKey = md5(padded(ownerPassword || userPassword));
  for (let i = 0; i < 50; i++) ownerKey = md5(ownerKey);
  const O = rounds(ownerKey, padded(userPassword));
  const p = Buffer.alloc(4);
  p.writeInt32LE(P);
  let key = md5(padded(userPassword), O, p, id);
  for (let i = 0; i < 50; i++) key = md5(key);
  const U = Buffer.concat([rounds(key, md5(PAD, id)), Buffer.alloc(16)]);
  const dict = `<< /Filter /Standard /V 2 /R 3 /Length 128 /P ${P} /O <${O.toString("hex")}> /U <${U.toString("hex")}> >>`;
  const forObject = (num) => md5(key, Buffer.from([num & 255, (num >> 8) & 255, (num >> 16) & 255, 0, 0]));
  return { dict, encrypt: (num, data) => rc4(forObject(num), data) };
}

const ascii = (t) => String(t).replace(/[^\x20-\x7e]/g, "?").replace(/[\\()]/g, (c) => `\\${c}`);

function pageContent(lines) {
  const ops = ["BT", "/F1 7 Tf"];
  lines.forEach((line, i) => {
    const y = 570 - i * 11;
    const parts = Array.isArray(line) ? line : [line];
    parts
      .map((text, k) => ({ text, x: 40 + k * 170, y: y + k * 0.6 }))
      .reverse()
      .forEach((p) => ops.push(`1 0 0 1 ${p.x} ${p.y.toFixed(2)} Tm (${ascii(p.text)}) Tj`));
  });
  ops.push("ET");
  return Buffer.from(ops.join("\n"), "latin1");
}

/** A PDF of the given lines; with a password it opens only with that password. */
export function makePdf(lines, { password = "", ownerPassword = "" } = {}) {
  const pages = [];
  for (let i = 0; i < Math.max(1, lines.length); i += 50) pages.push(lines.slice(i, i + 50));
  const id = md5(Buffer.from(JSON.stringify(lines)));
  const sec = password ? security(password, ownerPassword || `${password}-owner`, id) : null;
  const objects = [];
  const add = (body) => objects.push(body) && objects.length;
  add(null); // catalog, filled below
  add(null); // pages
  const font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const kids = [];
  for (const page of pages) {
    const contentNum = objects.length + 1;
    const raw = pageContent(page);
    const data = sec ? sec.encrypt(contentNum, raw) : raw;
    add(Buffer.concat([Buffer.from(`<< /Length ${data.length} >>\nstream\n`, "latin1"), data, Buffer.from("\nendstream", "latin1")]));
    kids.push(add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${contentNum} 0 R >>`));
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] /Count ${kids.length} >>`;
  const encryptNum = sec ? add(sec.dict) : 0;

  const chunks = [Buffer.from("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", "latin1")];
  let offset = chunks[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(offset);
    const b = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`, "latin1"), Buffer.isBuffer(body) ? body : Buffer.from(body, "latin1"), Buffer.from("\nendobj\n", "latin1")]);
    chunks.push(b);
    offset += b.length;
  });
  const xref = [`xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`, ...offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`)].join("");
  const hexId = id.toString("hex");
  const trailer = `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R${sec ? ` /Encrypt ${encryptNum} 0 R` : ""} /ID [<${hexId}> <${hexId}>] >>\nstartxref\n${offset}\n%%EOF\n`;
  chunks.push(Buffer.from(xref + trailer, "latin1"));
  return new Uint8Array(Buffer.concat(chunks));
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const [out, password] = process.argv.slice(2);
  if (!out) {
    console.error("usage: statement-pdfs.mjs out.pdf [password] < lines.txt");
    process.exit(2);
  }
  const lines = readFileSync(0, "utf8").split(/\r?\n/).filter((l) => l.length);
  writeFileSync(out, makePdf(lines, { password }));
}
