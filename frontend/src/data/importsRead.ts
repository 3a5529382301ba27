/**
 * Reading a chosen file into what the import page reviews: a consolidated
 * account statement, an NPS statement, or a bank's deposit list. PDFs and
 * CSV are read in the page; only spreadsheets go to the native side to
 * become rows.
 */
import { api } from "@/bridge";
import { parseCas, type ParsedCas } from "@/engines/imports/cas";
import { CsvRows } from "@/engines/imports/csv";
import { findHeadingRow, guessBank, hdfcFdRows, isHdfcFdSummary, type Mapping } from "@/engines/imports/deposits";
import { MAX_STATEMENT_BYTES, MAX_STATEMENT_ROWS, TOO_LARGE_FILE, TOO_MANY_ROWS } from "@/engines/imports/limits";
import { isNpsStatement, parseNpsPdf, parseNpsRows, type ParsedNps } from "@/engines/imports/nps";
import { nextTask, SLICE_MS } from "@/engines/slices";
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

/** Part of a file's bytes, read off the window's thread. */
export function fileBytes(file: Blob, from = 0, to = file.size): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read."));
    reader.readAsArrayBuffer(from === 0 && to === file.size ? file : file.slice(from, to));
  });
}

/** Bytes read from the file at a time, and characters split into rows between looks at the clock. */
export const CSV_CHUNK_BYTES = 1 << 20;
const CSV_PIECE_CHARS = 1 << 15;

/**
 * A CSV file's rows, read a chunk at a time and split in slices that hand the window back. A file
 * past the row limit is refused as soon as its rows pass it; the rest is never read.
 */
export async function csvFileRows(file: Blob): Promise<string[][]> {
  const decoder = new TextDecoder();
  const csv = new CsvRows();
  let start = performance.now();
  const split = async (text: string) => {
    for (let i = 0; i < text.length; i += CSV_PIECE_CHARS) {
      csv.push(text.slice(i, i + CSV_PIECE_CHARS));
      if (csv.rows.length > MAX_STATEMENT_ROWS) throw new Error(TOO_MANY_ROWS);
      if (performance.now() - start >= SLICE_MS) {
        await nextTask();
        start = performance.now();
      }
    }
  };
  for (let at = 0; at < file.size; at += CSV_CHUNK_BYTES) {
    const bytes = await fileBytes(file, at, Math.min(file.size, at + CSV_CHUNK_BYTES));
    start = performance.now();
    await split(decoder.decode(bytes, { stream: true }));
  }
  await split(decoder.decode());
  const rows = csv.end();
  if (rows.length > MAX_STATEMENT_ROWS) throw new Error(TOO_MANY_ROWS);
  return rows;
}

/**
 * Reads a chosen file into what the page reviews. A file larger than any statement is refused
 * before a byte of it is read; only a CSV is read a chunk at a time.
 */
export async function readStatement(fileName: string, file: Blob, password?: string): Promise<StatementRead> {
  if (file.size > MAX_STATEMENT_BYTES) throw new Error(TOO_LARGE_FILE);
  const ext = extensionOf(fileName);
  if (ext === "csv" || SHEETS.has(ext)) {
    const rows = ext === "csv" ? await csvFileRows(file) : await sheetRows(await fileBytes(file));
    if (isNpsStatement(rows.slice(0, 20).map((r) => r.join(" ")).join("\n"))) return { kind: "nps", nps: parseNpsRows(rows, ext === "csv" ? "csv" : "sheet") };
    const list = await depositList(rows, fileName);
    if (!list) throw new Error(NOT_A_LIST);
    return { kind: "fd", list };
  }
  const bytes = await fileBytes(file);
  const lines = await statementLines(bytes, password);
  if (isHdfcFdSummary(lines)) {
    const list = await depositList(hdfcFdRows(lines), fileName);
    if (list) return { kind: "fd", list };
  }
  if (isNpsStatement(lines.slice(0, 60).join("\n"))) return { kind: "nps", nps: parseNpsPdf(lines) };
  return { kind: "cas", cas: parseCas(lines) };
}
