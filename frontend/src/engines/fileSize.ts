/** How big a stored file or a backup is, in the unit that keeps its figure readable. */
import { count } from "./plural";

const KB = 1024;
const MB = KB * KB;
const GB = KB * MB;

/**
 * "512 bytes", "4.5 KB", "87 KB", "2.4 MB", "1.2 GB"; "—" without a size. Megabytes from just
 * above a million bytes, so no size reads "1,000 KB"; one decimal below ten of a unit, where
 * it still tells two sizes apart.
 */
export function sizeText(bytes: number | null | undefined): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes <= 0) return "—";
  if (bytes < KB) return count(Math.round(bytes), "byte");
  if (bytes <= 1_000_000) return unit(bytes / KB, "KB");
  if (bytes < GB) return unit(bytes / MB, "MB");
  return unit(bytes / GB, "GB");
}

function unit(value: number, name: string): string {
  return `${value < 9.95 ? value.toFixed(1) : Math.round(value)} ${name}`;
}
