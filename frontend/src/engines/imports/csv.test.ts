import { CsvRows, parseCsv } from "./csv";

const TEXTS = [
  'a,b\r\n"x, ""y""",z\r\n',
  '"line\r\nbreak",2\rnext,"" \n last',
  '"end quote"""',
  'one\r\n\r\ntwo\n',
  '"₹ 1,00,000",रु\n',
];

// Edges of the reader's rules: blank lines, a quote closing mid-cell, a file ending inside quotes.
const EDGES: Array<[string, string[][]]> = [
  ["", []],
  ["\n", [[""]]],
  ['"a"b,c', [["ab", "c"]]],
  ["x\r", [["x"]]],
  ['a,"b\n', [["a", "b"]]],
  ['""', [[""]]],
  [" , \r\r\n", [["", ""], [""]]],
  ['"x""', [['x"']]],
  ["a\n\n", [["a"], [""]]],
];

describe("CSV read in pieces", () => {
  it.each(EDGES)("%j", (text, rows) => expect(parseCsv(text)).toEqual(rows));

  // A piece may end anywhere: inside quotes, between a doubled quote's halves, between CR and LF.
  it.each([...TEXTS, ...EDGES.map(([t]) => t)])("%j gives the same rows split at every place", (text) => {
    const whole = parseCsv(text);
    for (let at = 0; at <= text.length; at++) {
      const csv = new CsvRows();
      csv.push(text.slice(0, at));
      csv.push(text.slice(at));
      expect(csv.end()).toEqual(whole);
    }
    const csv = new CsvRows();
    for (const c of text) csv.push(c);
    expect(csv.end()).toEqual(whole);
  });

  it("counts rows as they come", () => {
    const csv = new CsvRows();
    csv.push("a,1\nb,2\nc");
    expect(csv.rows).toEqual([
      ["a", "1"],
      ["b", "2"],
    ]);
    expect(csv.end()).toHaveLength(3);
  });
});
