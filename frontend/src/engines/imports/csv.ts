/**
 * CSV text to rows of trimmed cells, fed in pieces: a large file is read and
 * split a piece at a time, and its rows counted as they come, so one that is
 * far too long can be refused before the rest of it is read.
 */
export class CsvRows {
  readonly rows: string[][] = [];
  private row: string[] = [];
  private cell = "";
  private quoted = false;
  // A quote inside quotes that may be the first of a doubled one: the next piece decides.
  private quoteEnds = false;
  // A CR just ended a row: an LF right after it belongs to the same line end.
  private afterCr = false;
  private any = false;

  private endCell() {
    this.row.push(this.cell.trim());
    this.cell = "";
  }

  private endRow() {
    this.endCell();
    this.rows.push(this.row);
    this.row = [];
    this.any = false;
  }

  /** Reads one more piece of the text. */
  push(text: string) {
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (this.afterCr) {
        this.afterCr = false;
        if (c === "\n") continue;
      }
      if (this.quoteEnds) {
        this.quoteEnds = false;
        if (c === '"') {
          this.cell += '"';
          continue;
        }
        this.quoted = false;
      } else if (this.quoted) {
        if (c === '"') this.quoteEnds = true;
        else this.cell += c;
        continue;
      }
      this.any = true;
      if (c === '"') this.quoted = true;
      else if (c === ",") this.endCell();
      else if (c === "\r" || c === "\n") {
        this.afterCr = c === "\r";
        this.endRow();
      } else this.cell += c;
    }
  }

  /** The end of the text: a last line without its line end still counts. */
  end(): string[][] {
    if (this.quoteEnds) {
      this.quoteEnds = false;
      this.quoted = false;
    }
    if (this.any || this.cell || this.row.length) this.endRow();
    return this.rows;
  }
}

/** CSV text to rows of trimmed cells; quoted fields may hold commas, quotes and line breaks. */
export function parseCsv(text: string): string[][] {
  const reader = new CsvRows();
  reader.push(text);
  return reader.end();
}
