// @vitest-environment node
import { makePdf } from "../../scripts/statement-pdfs.mjs";
import { CAMS_LINES } from "@/engines/imports/testLines";
import { parseCas } from "@/engines/imports/cas";
import { pdfLines, PdfPasswordError, type PdfJs } from "./pdfLines";

// Node 20 lacks what the modern build expects; the legacy build needs only this.
if (!("withResolvers" in Promise)) {
  Object.assign(Promise, {
    withResolvers<T>() {
      let resolve!: (v: T) => void;
      let reject!: (e: unknown) => void;
      const promise = new Promise<T>((a, b) => {
        resolve = a;
        reject = b;
      });
      return { promise, resolve, reject };
    },
  });
}

const nodePdfJs = async () => (await import("pdfjs-dist/legacy/build/pdf.mjs")) as unknown as PdfJs;
const read = (bytes: Uint8Array, password?: string) => pdfLines(bytes, password, nodePdfJs);

// pdf.js loads on first use, slowly on a busy machine.
describe("PDF text lines", () => {
  beforeAll(() => {
    // pdf.js warns about fonts it needs only for drawing.
    vi.spyOn(console, "log").mockImplementation(() => undefined);
  });

  it("joins the pieces of a line left to right, line after line across pages", async () => {
    const lines = [["Folio No: 123", "PAN: ABCDE1234F", "KYC: OK"], "second   line", ...Array.from({ length: 60 }, (_, i) => `row ${i}`)];
    const got = await read(makePdf(lines));
    expect(got.slice(0, 2)).toEqual(["Folio No: 123 PAN: ABCDE1234F KYC: OK", "second line"]);
    expect(got).toHaveLength(62);
    expect(got[61]).toBe("row 59");
  });

  it.each([
    ["no password", undefined, false, "This PDF needs a password."],
    ["a wrong one", "abcde1234f", true, "That password didn't open the PDF."],
  ])("a protected statement with %s fails with a password error", async (_, password, wrong, message) => {
    const bytes = makePdf(CAMS_LINES, { password: "ABCDE1234F" });
    const failure = await read(bytes, password).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(PdfPasswordError);
    expect(failure).toMatchObject({ wrong, message });
  });

  it("opens with the right password and reads as the statement it is", async () => {
    const bytes = makePdf(CAMS_LINES, { password: "ABCDE1234F" });
    const lines = await read(bytes, "ABCDE1234F");
    expect(lines).toEqual(CAMS_LINES.map((l) => l.replace(/\s+/g, " ")));
    expect(parseCas(lines).schemes).toHaveLength(2);
    // The caller's bytes stay whole for a second try.
    expect(bytes[0]).toBe(0x25);
  });

  it("passes other failures on unchanged", async () => {
    await expect(read(new TextEncoder().encode("not a pdf"))).rejects.toThrow(/Invalid PDF/);
  });
});
