/**
 * How much of a file the import page reads. The limits are far past any real statement or list
 * of deposits: what lies beyond them is another kind of file, refused before it is read in full
 * so the window and its memory stay the family's.
 */
export const MAX_STATEMENT_ROWS = 50_000;
export const MAX_STATEMENT_BYTES = 32 * 1024 * 1024;

// The spreadsheet reader refuses a workbook past the same number of rows in the same words.
export const TOO_MANY_ROWS =
  "This file has more than 50,000 rows, far more than any statement or list of deposits, so it was not read. Check that you chose the right file.";
export const TOO_LARGE_FILE =
  "This file is larger than 32 MB, far more than any statement or list of deposits, so it was not read. Check that you chose the right file.";
