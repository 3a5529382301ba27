/** Rules of the documents vault: categories, titles, sizes and what is due to expire. */
import { addDays } from "./dates";

export const DOCUMENT_CATEGORIES = [
  "Identity",
  "Insurance",
  "Property",
  "Bank & demat",
  "Investments",
  "Tax",
  "Loans",
  "Wills & nominations",
  "Medical",
  "Education",
  "Other",
] as const;

export type DocumentCategory = (typeof DOCUMENT_CATEGORIES)[number];

/** The papers a family should never be without. */
export const ESSENTIAL_CATEGORIES: readonly DocumentCategory[] = ["Identity", "Insurance", "Property", "Wills & nominations"];

/** What the native store answers for a file it has just encrypted. */
export interface StoredDoc {
  blob_id: string;
  file_name: string;
  size: number;
  mime: string;
}

/** A file name without its last extension: "Policy.2024.pdf" → "Policy.2024"; a leading dot stays. */
export function titleFromFileName(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

/** Documents whose expiry is on or before today + 90 days (expired ones too), earliest first. */
export function expiringSoon<T extends { expiry_date: string | null }>(docs: ReadonlyArray<T>, today: string): T[] {
  const limit = addDays(today, 90);
  return docs
    .filter((d) => !!d.expiry_date && d.expiry_date <= limit)
    .sort((a, b) => (a.expiry_date! < b.expiry_date! ? -1 : a.expiry_date! > b.expiry_date! ? 1 : 0));
}

export const isExpired = (expiry: string | null | undefined, today: string) => !!expiry && expiry < today;

/** The essential categories that hold no document, in their order. */
export function missingEssentials(docs: ReadonlyArray<{ category: string }>): DocumentCategory[] {
  const have = new Set(docs.map((d) => d.category));
  return ESSENTIAL_CATEGORIES.filter((c) => !have.has(c));
}
