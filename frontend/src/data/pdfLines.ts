/**
 * The text lines of a PDF, read inside the page with pdf.js: nothing
 * leaves the computer. pdf.js loads only when a PDF is first read.
 *
 * Text is read through `streamTextContent().getReader()` rather than
 * `getTextContent()`: the latter iterates its stream with `for await`,
 * which the window's web engine cannot do on that stream.
 */

export class PdfPasswordError extends Error {
  readonly wrong: boolean;
  constructor(wrong: boolean) {
    super(wrong ? "That password didn't open the PDF." : "This PDF needs a password.");
    this.name = "PdfPasswordError";
    this.wrong = wrong;
  }
}

interface TextItem {
  str?: string;
  transform?: number[];
}
interface PdfPage {
  streamTextContent(): ReadableStream<{ items: TextItem[] }>;
  cleanup(): unknown;
}
interface PdfDocument {
  numPages: number;
  getPage(n: number): Promise<PdfPage>;
}
interface LoadingTask {
  promise: Promise<PdfDocument>;
  destroy(): Promise<void>;
}
/** The part of pdf.js this reader uses. */
export interface PdfJs {
  getDocument(params: Record<string, unknown>): LoadingTask;
}

let loaded: Promise<PdfJs> | null = null;

/** pdf.js with its worker (a bundled asset) started once, as a module worker. */
function windowPdfJs(): Promise<PdfJs> {
  loaded ??= (async () => {
    const [pdfjs, worker] = await Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]);
    pdfjs.GlobalWorkerOptions.workerPort = new Worker(worker.default, { type: "module" });
    return pdfjs as unknown as PdfJs;
  })();
  loaded.catch(() => {
    loaded = null;
  });
  return loaded;
}

async function pageItems(page: PdfPage): Promise<TextItem[]> {
  const reader = page.streamTextContent().getReader();
  const items: TextItem[] = [];
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    if (value?.items) items.push(...value.items);
  }
  return items;
}

/** Items that sit within a few points of each other vertically make one line, read left to right. */
export function linesOf(items: readonly TextItem[]): string[] {
  const lines = new Map<number, Array<{ x: number; text: string }>>();
  for (const item of items) {
    if (!item.str || !item.str.trim()) continue;
    const [, , , , x = 0, y = 0] = item.transform ?? [];
    const key = Math.round(y / 2.5);
    const at = [key, key + 1, key - 1].find((k) => lines.has(k)) ?? key;
    if (!lines.has(at)) lines.set(at, []);
    lines.get(at)!.push({ x, text: item.str });
  }
  return [...lines.entries()]
    .sort((a, b) => b[0] - a[0])
    .map(([, parts]) =>
      parts
        .sort((a, b) => a.x - b.x)
        .map((p) => p.text.trim())
        .join(" ")
        .replace(/\s+/g, " ")
        .trim(),
    );
}

const isPasswordFailure = (e: unknown): e is { name: string; code: number } =>
  !!e && typeof e === "object" && (e as { name?: unknown }).name === "PasswordException";

/** Every page's lines, top to bottom, page by page. */
export async function pdfLines(bytes: Uint8Array, password?: string, load: () => Promise<PdfJs> = windowPdfJs): Promise<string[]> {
  const pdfjs = await load();
  const task = pdfjs.getDocument({
    data: bytes.slice(),
    ...(password ? { password } : {}),
    // Nothing in a statement may run as code; older pdf.js builds honour this switch.
    isEvalSupported: false,
    disableFontFace: true,
    useSystemFonts: false,
  });
  let doc: PdfDocument;
  try {
    doc = await task.promise;
  } catch (e) {
    await task.destroy().catch(() => undefined);
    if (isPasswordFailure(e)) throw new PdfPasswordError(e.code === 2);
    throw e;
  }
  try {
    const out: string[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      out.push(...linesOf(await pageItems(page)));
      page.cleanup();
    }
    return out;
  } finally {
    await task.destroy().catch(() => undefined);
  }
}
