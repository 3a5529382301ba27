/**
 * Reading a chosen file into what the import page reviews: a consolidated
 * account statement, an NPS statement, or a bank's deposit list. PDFs and
 * CSV are read in the page; only spreadsheets go to the native side to
 * become rows.
 */
import { api } from "@/bridge";
import { parseCas, type ParsedCas } from "@/engines/imports/cas";
import { findHeadingRow, guessBank, hdfcFdRows, isHdfcFdSummary, type Mapping } from "@/engines/imports/deposits";
import { isNpsStatement, parseCsv, parseNpsPdf, parseNpsRows, type ParsedNps } from "@/engines/imports/nps";
import { savedMapping } from "./importsDeposits";
import { pdfLines, PdfPasswordError } from "./pdfLines";

export const NOT_A_LIST =
  "This file isn't an NPS statement or a list of fixed deposits. An FD list needs a row of headings with the amount, rate, opening date and maturity date. CAS statements are PDFs.";

export const NOT_A_READABLE_PDF =
  "This file isn't a readable statement PDF. Choose the statement PDF as you downloaded it, not a copy that was renamed, printed or saved again.";

/** The reader's own names for a file it cannot make sense of, as opposed to a failure of the reader itself. */
const UNREADABLE = new Set(["InvalidPDFException", "FormatError", "UnknownErrorException", "MissingPDFException"]);

/** A PDF's lines; a file that is no readable PDF (text renamed .pdf, an empty file) fails in a person's words. */
async function statementLines(bytes: Uint8Array, password?: string): Promise<string[]> {
  try {
    return await pdfLines(bytes, password);
  } catch (e) {
    if (e instanceof PdfPasswordError) throw e;
    const name = e && typeof e === "object" ? (e as { name?: unknown }).name : undefined;
    if (bytes.length === 0 || (typeof name === "string" && UNREADABLE.has(name))) throw new Error(NOT_A_READABLE_PDF, { cause: e });
    throw e;
  }
}

export interface DepositList {
  rows: string[][];
  headerRow: number;
  header: string[];
  mapping: Mapping;
  bank: string;
}

export type StatementRead = { kind: "cas"; cas: ParsedCas } | { kind: "nps"; nps: ParsedNps } | { kind: "fd"; list: DepositList };

/** Spreadsheets by their extension; xlsb and ods are workbooks too. */
const SHEETS = new Set(["xls", "xlsx", "xlsb", "ods"]);

export const extensionOf = (name: string) => (name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "");

const cellText = (v: unknown) => (v === null || v === undefined ? "" : String(v).trim());

async function sheetRows(bytes: Uint8Array): Promise<string[][]> {
  const rows = await api.sheetRows(bytes);
  return (Array.isArray(rows) ? rows : []).map((r) => (Array.isArray(r) ? r.map(cellText) : []));
}

export async function depositList(rows: string[][], fileName: string): Promise<DepositList | null> {
  const head = findHeadingRow(rows);
  if (!head) return null;
  const saved = await savedMapping(head.header);
  return {
    rows,
    headerRow: head.headerRow,
    header: head.header,
    mapping: saved?.mapping ?? head.mapping,
    bank: saved?.bank || guessBank(rows, head.headerRow, fileName),
  };
}

export async function readStatement(fileName: string, bytes: Uint8Array, password?: string): Promise<StatementRead> {
  const ext = extensionOf(fileName);
  if (ext === "csv" || SHEETS.has(ext)) {
    const rows = ext === "csv" ? parseCsv(new TextDecoder().decode(bytes).replace(/^\uFEFF/, "")) : await sheetRows(bytes);
    if (isNpsStatement(rows.slice(0, 20).map((r) => r.join(" ")).join("\n"))) return { kind: "nps", nps: parseNpsRows(rows, ext === "csv" ? "csv" : "sheet") };
    const list = await depositList(rows, fileName);
    if (!list) throw new Error(NOT_A_LIST);
    return { kind: "fd", list };
  }
  const lines = await statementLines(bytes, password);
  if (isHdfcFdSummary(lines)) {
    const list = await depositList(hdfcFdRows(lines), fileName);
    if (list) return { kind: "fd", list };
  }
  if (isNpsStatement(lines.slice(0, 60).join("\n"))) return { kind: "nps", nps: parseNpsPdf(lines) };
  return { kind: "cas", cas: parseCas(lines) };
}
