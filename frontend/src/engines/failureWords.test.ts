import { failureWords, withoutAddresses } from "./failureWords";

// Raw texts as the commands and readers answer them, and what a person reads instead.
const CASES: ReadonlyArray<[string, string, string, string | undefined]> = [
  // transport
  [
    "the scheme list offline",
    "Couldn't reach AMFI: error sending request for url (http://127.0.0.1:9/spages/NAVAll.txt)",
    "Couldn't reach the AMFI scheme list. Check the internet connection and try again.",
    "No connection could be made, or it took too long to answer.",
  ],
  [
    "the market search offline",
    "error sending request for url (http://127.0.0.1:9/v1/finance/search?q=hdfc&quotesCount=12&newsCount=0&listsCount=0)",
    "Couldn't reach the market service. Check the internet connection and try again.",
    "No connection could be made, or it took too long to answer.",
  ],
  [
    "quotes offline",
    "error sending request for url (https://query1.example/v8/finance/chart/TCS.NS?range=5d&interval=1d)",
    "Couldn't reach the market service. Check the internet connection and try again.",
    "No connection could be made, or it took too long to answer.",
  ],
  [
    "exchange rates offline",
    "error sending request for url (http://127.0.0.1:9/latest?from=USD&to=INR)",
    "Couldn't reach the exchange-rate service. Check the internet connection and try again.",
    "No connection could be made, or it took too long to answer.",
  ],
  ["redirect loop at Google", "Couldn't reach Google: error following redirect for url (https://oauth2.example/token)", "Couldn't reach Google Drive. Check the internet connection and try again.", "The service sent the request on to too many other addresses."],
  ["a body that broke off", "request or response body error for url (http://127.0.0.1:9/mf/120503)", "Couldn't reach the fund value service. Check the internet connection and try again.", "The answer broke off before it was complete."],
  ["the client not built", "builder error", "Brisvale couldn't open a connection on this computer. Restart Brisvale and try again.", "The connection couldn't be prepared on this computer."],
  ["the scheme list down", "Couldn't reach AMFI: AMFI returned 503 Service Unavailable", "The AMFI scheme list isn't answering properly right now. Try again later.", "It answered with code 503 (Service Unavailable)."],
  ["an NSE file missing", "NSE EQUITY_L.csv: HTTP 404 Not Found", "The NSE archive isn't answering properly right now. Try again later.", "It answered with code 404 (Not Found)."],
  ["an answer that is not JSON", "error decoding response body", "The service sent an answer Brisvale couldn't read. Try again later.", "The answer wasn't in the form expected."],
  // file system
  ["a missing file", "Couldn't open /home/asha/.local/share/com.brisvale.desktop/documents/ab12.bin: No such file or directory", "The file isn't there any more: it may have been moved, renamed or deleted.", "The file wasn't found."],
  ["a missing file by its code", "No such file or directory (os error 2)", "The file isn't there any more: it may have been moved, renamed or deleted.", "The file wasn't found."],
  ["a folder not allowed", "filesystem error: cannot create directory: Permission denied [/backups]", "Brisvale isn't allowed to use that file or folder. Check its permissions, or choose another place.", "Access was refused."],
  ["a full disk", "No space left on device", "The disk is full. Free some space and try again.", "There was no space left to write to."],
  ["a read-only place", "Read-only file system", "That place can't be written to. Choose another place.", "The disk or folder is read-only."],
  // readers
  ["a file that is not a spreadsheet", "Not a readable spreadsheet: Cannot detect file format", "This file isn't a spreadsheet Brisvale can read. Save it as .xlsx, .xls, .xlsb or .ods and try again.", "Its format wasn't recognised."],
  ["a damaged spreadsheet", "Not a readable spreadsheet: xl/workbook.xml: unexpected end of data", "This file isn't a spreadsheet Brisvale can read. Save it as .xlsx, .xls, .xlsb or .ods and try again.", "Its contents couldn't be read."],
  ["the JSON reader", "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value", "Brisvale couldn't read the data it was given. Try again.", "The data wasn't in the expected form."],
  ["the page's JSON reader", "JSON Parse error: Unexpected token '<'", "Brisvale couldn't read the data it was given. Try again.", "The data wasn't in the expected form."],
  // the ledger and the screen
  ["the ledger busy", "database is locked", "The ledger is busy with other work. Try again in a moment.", "The ledger was in use."],
  ["a duplicate", "UNIQUE constraint failed: instruments.amfi_code", "That entry already exists in the ledger.", "The ledger refused a second copy of the same entry."],
  ["a fault in the screen", "undefined is not an object (evaluating 'row.value')", "Something went wrong on this screen. Try again; if it keeps happening, restart Brisvale.", "The screen met data it didn't expect."],
  // the program's own sentences stay word for word
  ["a wrong password", "Wrong password", "Wrong password", undefined],
  ["Google offline", "You're offline. The backup runs again when you're back online.", "You're offline. The backup runs again when you're back online.", undefined],
  ["a sign-in that timed out", "Timed out waiting for Google sign-in", "Timed out waiting for Google sign-in", undefined],
  ["an empty file", "The file is empty.", "The file is empty.", undefined],
];

describe("failureWords", () => {
  it.each(CASES)("%s", (_, raw, text, detail) => {
    const words = failureWords(raw);
    expect(words.text).toBe(text);
    expect(words.detail).toBe(detail);
    // Nothing a person reads names an address, a system call or a library.
    for (const shown of [words.text, words.detail ?? ""]) {
      expect(shown).not.toMatch(/https?:|\/\/|for url|error sending request|No such file|os error|Cannot detect|json\.exception|SQLITE|constraint failed|\/home\//i);
    }
  });

  it("names the service its caller asked when the text does not", () => {
    expect(failureWords("error sending request", { service: "the market service" }).text).toBe("Couldn't reach the market service. Check the internet connection and try again.");
    expect(failureWords("error sending request").text).toBe("Brisvale couldn't get online. Check the internet connection and try again.");
  });

  it("says which kind of failure it was, so a search can say it did not run", () => {
    expect(failureWords("Couldn't reach AMFI: error sending request for url (http://127.0.0.1:9/spages/NAVAll.txt)")).toMatchObject({ kind: "offline", service: "the AMFI scheme list" });
    expect(failureWords("Wrong password").kind).toBe("plain");
  });

  it.each([
    ["Quotes: error sending request for url (http://127.0.0.1:9/v8/finance/chart/X)", "Quotes: error sending request"],
    ["FX: https://rates.example/latest?from=USD failed", "FX: failed"],
    ["nothing to take out", "nothing to take out"],
  ])("withoutAddresses(%j)", (raw, plain) => {
    expect(withoutAddresses(raw)).toBe(plain);
  });
});
