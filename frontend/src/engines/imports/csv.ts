/**
 * CSV text to rows of trimmed cells, fed in pieces: a large file is read and
 * split a piece at a time, and its rows counted as they come, so one that is
 * far too long can be refused before the rest of it is read.
 */
const SPECIAL = /[",\r\n]/g;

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
    const n = text.length;
    let i = 0;
    while (i < n) {
      if (this.afterCr) {
        this.afterCr = false;
        if (text[i] === "\n") {
          i++;
          continue;
        }
      }
      if (this.quoteEnds) {
        this.quoteEnds = false;
        if (text[i] === '"') {
          this.cell += '"';
          i++;
          continue;
        }
        this.quoted = false;
      } else if (this.quoted) {
        // Everything up to the next quote is the cell's own text.
        const quote = text.indexOf('"', i);
        if (quote < 0) {
          this.cell += text.slice(i);
          return;
        }
        this.cell += text.slice(i, quote);
        this.quoteEnds = true;
        i = quote + 1;
        continue;
      }
      // A run of plain characters is taken whole: a large file is not built a character at a time.
      SPECIAL.lastIndex = i;
      const special = SPECIAL.exec(text);
      const stop = special ? special.index : n;
      if (stop > i) {
        this.any = true;
        this.cell += text.slice(i, stop);
        i = stop;
        if (!special) return;
      }
      const c = text[i++];
      this.any = true;
      if (c === '"') this.quoted = true;
      else if (c === ",") this.endCell();
      else {
        this.afterCr = c === "\r";
        this.endRow();
      }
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
