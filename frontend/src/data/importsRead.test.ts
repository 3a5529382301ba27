import { TOO_LARGE_FILE, TOO_MANY_ROWS } from "@/engines/imports/limits";
import { parseCsv } from "@/engines/imports/nps";
import { CSV_CHUNK_BYTES, csvFileRows, readStatement } from "./importsRead";

// Rows of 106 bytes each.
const ROW_BYTES = 106;
const line = (i: number) => `${String(i).padStart(6, "0")},${"x".repeat(90)},"1,000"\n`;
const lines = (n: number) => Array.from({ length: n }, (_, i) => line(i)).join("");

describe("a CSV file read a chunk at a time", () => {
  afterEach(() => vi.restoreAllMocks());

  it("gives the rows of the whole text when a character or a quoted cell spans two chunks", async () => {
    const pad = lines(Math.floor((CSV_CHUNK_BYTES - 40) / ROW_BYTES));
    const before = new TextEncoder().encode(pad).length;
    // The rupee sign's three bytes straddle the first chunk's end, inside a quoted cell.
    const text = `${pad}${"a".repeat(CSV_CHUNK_BYTES - before - 4)},"₹""q\r\nr"""\r\nlast,1`;
    expect(new TextEncoder().encode(text).length).toBeGreaterThan(CSV_CHUNK_BYTES);
    const rows = await csvFileRows(new Blob([text]));
    expect(rows).toEqual(parseCsv(text));
    expect(rows.at(-2)?.[1]).toBe('₹"q\r\nr"');
  });

  it.each([
    [50_000, null],
    [50_001, TOO_MANY_ROWS],
  ])("%i rows: %s", async (n, refused) => {
    const read = csvFileRows(new Blob([lines(n)]));
    if (refused) await expect(read).rejects.toThrow(refused);
    else expect(await read).toHaveLength(n);
  });

  it("refuses a file past the limit before the rest of it is read", async () => {
    const file = new Blob([lines(100_000)]);
    expect(file.size).toBe(100_000 * ROW_BYTES);
    const slice = vi.spyOn(Blob.prototype, "slice");
    await expect(csvFileRows(file)).rejects.toThrow(TOO_MANY_ROWS);
    // Row 50,001 ends in the sixth of eleven chunks.
    expect(slice.mock.calls.map(([from]) => from)).toEqual([0, 1, 2, 3, 4, 5].map((k) => k * CSV_CHUNK_BYTES));
  });

  it("refuses a file larger than any statement without reading it", async () => {
    const file = new Blob(["%PDF"]);
    Object.defineProperty(file, "size", { value: 33 * 1024 * 1024 });
    const slice = vi.spyOn(Blob.prototype, "slice");
    await expect(readStatement("cas.pdf", file)).rejects.toThrow(TOO_LARGE_FILE);
    await expect(readStatement("list.csv", file)).rejects.toThrow(TOO_LARGE_FILE);
    expect(slice).not.toHaveBeenCalled();
  });
});
