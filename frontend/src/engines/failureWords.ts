/**
 * A failure as a person reads it. Commands answer in their own words, and
 * some of those words are the HTTP client's, the file system's or a
 * reader's ("error sending request for url (…)", "No such file or
 * directory", "Cannot detect file format"). Every screen that shows a
 * failure passes it through here: the program's own sentences stay as they
 * are, the rest become a sentence that says what happened and what to do,
 * with the technical part, in words, kept for a "Details" line.
 */

export type FailureKind = "offline" | "service" | "file" | "reader" | "ledger" | "screen" | "plain";

export interface FailureWords {
  /** The sentence to show. */
  text: string;
  /** What went wrong underneath, in words; for a "Details" line. */
  detail?: string;
  kind: FailureKind;
  /** The outside service it concerns, in words ("the AMFI scheme list"), when known. */
  service?: string;
}

const URL = /\b[a-z][a-z0-9+.-]*:\/\/[^\s)]*/i;

/** The text without the addresses it names: "error sending request for url (http://…)" reads "error sending request". */
export function withoutAddresses(text: string): string {
  return text
    .replace(/\s*(?:for url\s*)?\(?\b[a-z][a-z0-9+.-]*:\/\/[^\s)]*\)?/gi, "")
    .replace(/\s{2,}/g, " ")
    .trim();
}

// Which service an address belongs to, by the paths its requests use.
const SERVICE_BY_PATH: ReadonlyArray<[RegExp, string]> = [
  [/\/spages\/NAVAll\.txt/i, "the AMFI scheme list"],
  [/\/v1\/finance\/search/i, "the market service"],
  [/\/v[0-9]+\/finance\//i, "the market service"],
  [/\/mf\//i, "the fund value service"],
  [/\/content\/equities\//i, "the NSE archive"],
  [/\/(?:latest|[0-9]{4}-[0-9]{2}-[0-9]{2}\.\.)/i, "the exchange-rate service"],
  [/google|\/drive\/|\/upload\/|\/token|\/revoke/i, "Google Drive"],
];

// Which service a command's own prefix names.
const SERVICE_BY_PREFIX: ReadonlyArray<[RegExp, string]> = [
  [/^Couldn't reach AMFI:\s*/i, "the AMFI scheme list"],
  [/^AMFI returned\b/i, "the AMFI scheme list"],
  [/^Couldn't reach Google:\s*/i, "Google Drive"],
  [/^NSE [^:]*:\s*/i, "the NSE archive"],
];

const TRANSPORT: ReadonlyArray<[RegExp, string]> = [
  [/error sending request|connection refused|failed to connect|could not resolve|(?:operation|connection) timed out|timeout was reached|network is unreachable|no route to host|failed to fetch|networkerror|\b(?:ssl|tls)\b/i, "No connection could be made, or it took too long to answer."],
  [/error following redirect|too many redirects/i, "The service sent the request on to too many other addresses."],
  [/request or response body error|connection reset|broken pipe|partial file|transfer closed/i, "The answer broke off before it was complete."],
  [/builder error|could not initialise the HTTP client|could not create an HTTP request/i, "The connection couldn't be prepared on this computer."],
];

const FILE_SYSTEM: ReadonlyArray<[RegExp, string, string]> = [
  [/no such file or directory|\bos error 2\b|\bENOENT\b/i, "The file isn't there any more: it may have been moved, renamed or deleted.", "The file wasn't found."],
  [/permission denied|operation not permitted|\bEACCES\b|\bEPERM\b/i, "Brisvale isn't allowed to use that file or folder. Check its permissions, or choose another place.", "Access was refused."],
  [/no space left on device|\bENOSPC\b|disk (?:is )?full/i, "The disk is full. Free some space and try again.", "There was no space left to write to."],
  [/read-only file system|\bEROFS\b/i, "That place can't be written to. Choose another place.", "The disk or folder is read-only."],
  [/is a directory|\bEISDIR\b/i, "That is a folder, not a file. Choose a file.", "A folder was given where a file was needed."],
  [/not a directory|\bENOTDIR\b/i, "Part of that location is a file, not a folder. Choose another place.", "A file was found where a folder was needed."],
  [/input\/output error|\bEIO\b/i, "The disk couldn't be read or written. Try again; if it keeps happening, check the disk.", "The disk reported a read or write fault."],
  [/too many open files|\bEMFILE\b/i, "Too many files are open at once. Close some programs and try again.", "The system's limit of open files was reached."],
];

const SPREADSHEET_REASONS: ReadonlyArray<[RegExp, string]> = [
  [/cannot detect file format|unknown format|not a zip|unsupported/i, "Its format wasn't recognised."],
  [/password|encrypt/i, "It is protected with a password."],
];

const HTTP_STATUS = /\b([1-5][0-9]{2}) ([A-Z][A-Za-z' -]*[a-z]|<unknown status code>)/;

function serviceOf(raw: string): string | undefined {
  for (const [pattern, name] of SERVICE_BY_PREFIX) if (pattern.test(raw)) return name;
  const url = URL.exec(raw)?.[0];
  if (url) for (const [pattern, name] of SERVICE_BY_PATH) if (pattern.test(url)) return name;
  return undefined;
}

const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/**
 * The words for a failure's raw text. `service` names the outside service the caller asked,
 * for texts that do not say it themselves ("error sending request" from a search).
 */
export function failureWords(raw: string, context: { service?: string } = {}): FailureWords {
  const text = raw.trim();
  const service = serviceOf(text) ?? context.service;

  const status = HTTP_STATUS.exec(text);
  // "Couldn't reach AMFI: …" is a failure to reach it, whatever the client said, unless the service answered.
  const unreached = !status && /^Couldn't reach (?:AMFI|Google):/i.test(text);
  for (const [pattern, detail] of [...TRANSPORT, ...(unreached ? ([[/./, TRANSPORT[0][1]]] as const) : [])]) {
    if (!pattern.test(text)) continue;
    if (/^builder error|could not initialise|could not create an HTTP/i.test(text)) {
      return { kind: "offline", text: "Brisvale couldn't open a connection on this computer. Restart Brisvale and try again.", detail, service };
    }
    const sentence = service ? `Couldn't reach ${service}. Check the internet connection and try again.` : "Brisvale couldn't get online. Check the internet connection and try again.";
    return { kind: "offline", text: sentence, detail, service };
  }

  if (status && (service || /\bHTTP\b|returned/i.test(text))) {
    const who = service ?? "The service";
    return {
      kind: "service",
      text: `${capital(who)} isn't answering properly right now. Try again later.`,
      detail: `It answered with code ${status[1]} (${status[2] === "<unknown status code>" ? "no reason given" : status[2]}).`,
      service,
    };
  }
  if (/error decoding response body/i.test(text)) {
    return {
      kind: "service",
      text: `${capital(service ?? "the service")} sent an answer Brisvale couldn't read. Try again later.`,
      detail: "The answer wasn't in the form expected.",
      service,
    };
  }
  if (/^AMFI file had no schemes/i.test(text)) {
    return { kind: "service", text: "The AMFI scheme list came back empty. Try again later.", detail: "The list held no schemes; its format may have changed.", service };
  }

  const sheet = /^Not a readable spreadsheet:\s*(.*)$/i.exec(text);
  if (sheet) {
    const reason = SPREADSHEET_REASONS.find(([p]) => p.test(sheet[1]))?.[1] ?? "Its contents couldn't be read.";
    return { kind: "reader", text: "This file isn't a spreadsheet Brisvale can read. Save it as .xlsx, .xls, .xlsb or .ods and try again.", detail: reason };
  }

  for (const [pattern, words, detail] of FILE_SYSTEM) if (pattern.test(text)) return { kind: "file", text: words, detail };

  if (/\[json\.exception|unexpected token|JSON\.parse|is not valid JSON|unexpected end of (?:JSON|data)|syntax error at line/i.test(text)) {
    return { kind: "reader", text: "Brisvale couldn't read the data it was given. Try again.", detail: "The data wasn't in the expected form." };
  }

  if (/database is locked|database table is locked|\bSQLITE_(?:BUSY|LOCKED)\b/i.test(text)) {
    return { kind: "ledger", text: "The ledger is busy with other work. Try again in a moment.", detail: "The ledger was in use." };
  }
  if (/UNIQUE constraint failed/i.test(text)) {
    return { kind: "ledger", text: "That entry already exists in the ledger.", detail: "The ledger refused a second copy of the same entry." };
  }
  if (/\bSQLITE_|constraint failed|no such (?:table|column|function)|near "[^"]*": syntax error|database disk image is malformed|file is not a database/i.test(text)) {
    return {
      kind: "ledger",
      text: "The ledger couldn't do that. Try again; if it keeps happening, restart Brisvale.",
      detail: /malformed|not a database/i.test(text) ? "The ledger's file looks damaged." : "The ledger refused the request.",
    };
  }

  if (/is not a function|is not an object|cannot read propert|undefined is not|null is not|maximum call stack/i.test(text)) {
    return { kind: "screen", text: "Something went wrong on this screen. Try again; if it keeps happening, restart Brisvale.", detail: "The screen met data it didn't expect." };
  }

  // The program's own sentence: left as it is, without any address it may name.
  const plain = URL.test(text) ? withoutAddresses(text) : text;
  return { kind: "plain", text: plain || "Something went wrong. Try again.", service };
}

/**
 * Why a search did not run, in one sentence: a search that could not reach its list says so
 * and when to try again, never "No matches.". `service` is what it searches ("the AMFI scheme
 * list", "the market service").
 */
export function searchFailureWords(raw: string, service: string): string {
  const words = failureWords(raw, { service });
  const who = words.service ?? service;
  if (words.kind === "offline") return `Couldn't reach ${who}, so the search didn't run; try again when you're online.`;
  if (words.kind === "service") return `${capital(who)} isn't answering properly, so the search didn't run; try again later.`;
  return words.text;
}
